#pragma once

#include "report/run_report.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class ListBox;
class Session;
struct SchemaCheck;
struct SchemaVerification;

// Fills a RunReport from what the run shows at its seams: every call on the
// session (ReportingSession), every message box and every change of the
// lists (ReportingView). Texts arrive as ANSI (GBK) and are kept as UTF-8.
//
// The seams also tell what happened to each script and package entry:
// - the script-directory rebuild lists its scripts into lb_1, then puts each
//   script's name at the top of lb_2, sends its batches, lists each failure
//   as "<name> 失败：<reason>" and ends with "<name>完成";
// - the installer runs from auto-commit going on until the commit that
//   closes the run, right after auto-commit goes off again (the installer
//   switches it off and on itself in between); for each entry meant for the
//   server, in package order, it either refuses it with the message
//   "<name> 语法错误！" or sends its drop and then its create, and then ends
//   the entry's transaction.
class ReportRecorder {
public:
    // `package_path` is the package that the installer reads. Without
    // `keep_statements` the report's `statements` stay empty: a run that
    // writes no report need not hold the text of every statement it sent.
    ReportRecorder(RunReport& report, std::filesystem::path package_path, bool keep_statements = true);

    // After a connect; also notes the server and database names.
    void connected(const Session& sqlca);
    // After an exec, commit or auto-commit switch; `sent` is false for the
    // calls that the dry run prints instead of sending.
    void statement(StatementRecord::Kind kind, const std::string& text, const Session& after, bool sent);
    // After a query; `row` is what came back, if anything.
    void query(const std::string& text, const std::optional<std::string>& row, const Session& after, bool sent);
    void message(const std::string& title, const std::string& text);
    void list_reset(const ListBox& list);
    void line_inserted(const ListBox& list, const std::string& text);
    // After a verification: each file of `problems` whose objects went
    // unchecked, then every check of `planned`, answered as in `answered` or,
    // past its end, not asked.
    void checked(const std::vector<std::string>& problems, const std::vector<SchemaCheck>& planned,
                 const SchemaVerification& answered);

private:
    struct ScriptProgress {
        std::vector<std::string> names;  // ANSI, as lb_1 lists them
        std::size_t next = 0;            // the script that starts next, or runs now
        bool running = false;
        int batches_sent = 0;
    };

    struct InstallProgress {
        bool running = false;
        std::vector<std::string> entries;  // ANSI names meant for the server, in package order
        std::size_t next = 0;
        bool drop_sent = false;
    };

    StatementRecord record_of(StatementRecord::Kind kind, const std::string& text, const Session& after, bool sent) const;
    void start_install(const Session& sqlca);
    void entry_handled(EntryRecord::Outcome outcome, const std::string& error);
    void exec_seen(const StatementRecord& record, const Session& after);
    void entry_commit_seen(const StatementRecord& record);
    void progress_line(const std::string& text);
    void keep(StatementRecord record);

    RunReport& report_;
    std::filesystem::path package_path_;
    bool keep_statements_;
    StatementRecord::Kind previous_kind_ = StatementRecord::Kind::connect;
    ScriptProgress scripts_;
    InstallProgress install_;
};
