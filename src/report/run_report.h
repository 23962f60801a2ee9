#pragma once

#include <optional>
#include <string>
#include <vector>

// What `dbupgrade run --report FILE` tells a support desk about one run.
// Every text is UTF-8: the engine's GBK texts are converted on the way in,
// bytes that GBK cannot map becoming U+FFFD.

struct StatementRecord {
    enum class Kind { connect, exec, query, commit, rollback, autocommit_on, autocommit_off };
    enum class Outcome { ok, failed, no_row, not_sent };

    Kind kind = Kind::exec;
    std::string text{};  // the statement or query; empty for the other kinds
    Outcome outcome = Outcome::ok;
    std::optional<std::string> row{};  // a query's answer
    std::string error{};               // failed: the server's or the driver's text
    bool connection_lost = false;
};

struct FailedBatch {
    std::optional<int> batch;  // 1-based; none when the script could not be read
    std::string error;
};

// A script of the installed script directory, as the rebuild ran it.
struct ScriptRecord {
    std::string name;
    std::vector<FailedBatch> failed_batches;
};

// A package entry meant for the server, as the installer handled it.
struct EntryRecord {
    enum class Outcome { installed, rejected, failed, not_sent };

    std::string name;
    Outcome outcome = Outcome::installed;
    std::string error;  // failed: the server's text
};

// One check of `run --verify`, as it was answered.
struct CheckRecord {
    enum class Verdict { present, missing, not_checked };

    std::string expected;  // what should be there
    std::string made_by;   // the catalogue statement, script or package entry that should have made it
    Verdict verdict = Verdict::present;
    std::string reason;    // not_checked: the server's text, the answer as it came, or why it was not asked
};

struct MessageRecord {
    std::string title;
    std::string text;
};

struct RunReport {
    std::string tool_version;
    std::string server;
    std::string database;
    bool dry_run = false;
    std::string started;  // ISO 8601, local time with its UTC offset
    std::string ended;
    std::optional<std::string> marker_before;  // none when the run did not read it
    std::optional<std::string> marker_after;
    std::vector<StatementRecord> statements;
    std::vector<ScriptRecord> scripts;
    std::vector<EntryRecord> entries;
    std::vector<MessageRecord> messages;
    std::optional<std::vector<CheckRecord>> checks;  // none when the run did not verify
    std::string problem;  // why the run did not start (bad usage), else empty
    int exit_status = 0;
};
