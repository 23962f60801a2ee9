// The report a support desk reads: `dbupgrade run --report FILE` against the
// peer, parsed back, for a full run (with a GBK server text and bytes that GBK
// cannot map), a package of hundreds of entries with one failing, a dry run,
// and a connection that is refused; and the reason line that ends every
// non-zero exit.

#include "catalogue_lines.h"
#include "loopback_socket.h"
#include "peer_run.h"
#include "procpack/create_text.h"
#include "procpack/package_format.h"
#include "runtime/codepage.h"
#include "statements.h"
#include "temp_dir.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <regex>

namespace {

using nlohmann::json;

const std::regex kIsoTime(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}[+-]\d{2}:\d{2})");
const std::string kReplacement = "\xEF\xBF\xBD";

struct ReportFixture : PeerRunFixture {
    std::filesystem::path report_file = run_dir.path() / "report.json";

    json report() const { return json::parse(read_bytes(report_file)); }
};

// Whether the report holds `text` anywhere, as a field or inside one.
bool report_holds(const std::string& written, const std::string& text) { return written.find(text) != std::string::npos; }

std::string last_line(const std::string& output) {
    const Lines lines = lines_of(output);
    return lines.empty() ? std::string() : lines.back();
}

TEST_F(ReportFixture, AFullRunCountsWhatWentThroughAndKeepsWhatFailed) {
    // The second script's batch fails with a Chinese server text; its first
    // batch holds a byte that GBK cannot map.
    install_dir.write("32k/b.sql", "print '\xFF'\r\nGO\r\nselect * from t_x\r\nGO\r\n");
    peer.answer_prefix("\nselect * from t_x", PeerAnswer::fail(208, "对象名 't_x' 无效。"));
    run_dir.write("db.dat", write_package({{"pr_MS_a.sql", script_of("pr_a")}, {"pr_MS_bad.sql", "select 1"}}));

    const ProcessResult result = run({"--report", report_file.string()});

    const json doc = report();
    EXPECT_EQ(doc["tool"], "dbupgrade");
    EXPECT_EQ(doc["format"], 2);
    EXPECT_FALSE(doc["version"].get<std::string>().empty());
    EXPECT_EQ(doc["server"], peer.server_name());
    EXPECT_EQ(doc["database"], "pos");
    EXPECT_EQ(doc["dry_run"], false);
    EXPECT_TRUE(std::regex_match(doc["started"].get<std::string>(), kIsoTime)) << doc["started"];
    EXPECT_TRUE(std::regex_match(doc["ended"].get<std::string>(), kIsoTime)) << doc["ended"];
    EXPECT_EQ(doc["marker_before"], "00000000");
    EXPECT_EQ(doc["marker_after"], final_marker());
    EXPECT_EQ(doc["exit_status"], result.exit_status);
    EXPECT_EQ(result.exit_status, 4);

    const std::string error = "[FreeTDS][SQL Server]对象名 't_x' 无效。";
    EXPECT_EQ(doc["failures"], (json{{{"phase", "scripts"},
                                      {"place", {{"script", "b.sql"}, {"batch", 2}}},
                                      {"kind", "exec"},
                                      {"text", "\nselect * from t_x"},
                                      {"error", error},
                                      {"connection_lost", false}}}));
    EXPECT_EQ(doc["scripts"], (json{{{"name", "b.sql"}, {"failed_batches", {{{"batch", 2}, {"error", error}}}}}}));
    EXPECT_EQ(doc["counts"]["scripts"], (json{{"run", 2}, {"statements", {{"ok", 2}, {"failed", 1}, {"no_row", 0}, {"not_sent", 0}}}}));
    EXPECT_EQ(doc["entries"], (json{{{"name", "pr_MS_bad.sql"}, {"outcome", "rejected"}, {"error", describe(CreateTextOutcome::no_create)}}}));
    EXPECT_EQ(doc["counts"]["entries"]["installed"], 1);
    EXPECT_EQ(doc["counts"]["entries"]["rejected"], 1);
    EXPECT_EQ(doc["messages"], (json{{{"title", "提示"}, {"text", "存储过程重建完成，1 个批处理失败"}},
                                     {{"title", "Corvane商业管理软件"}, {"text", "pr_MS_bad.sql 语法错误！"}},
                                     {{"title", "Corvane商业管理软件"},
                                      {"text", "更新未全部完成：1 个存储过程或触发器没有更新，1 个脚本批处理失败，见前面的消息。"}}}));
    EXPECT_EQ(doc["reason"], std::string("package entry pr_MS_bad.sql refused: ") + describe(CreateTextOutcome::no_create));
    EXPECT_EQ(last_line(result.err),
              R"(dbupgrade: run: package entry pr_MS_bad.sql refused: no "create " within the first 200 bytes (exit 4))");

    // What went through is counted, not repeated.
    const std::string written = read_bytes(report_file);
    EXPECT_FALSE(report_holds(written, "print '")) << written;
    EXPECT_FALSE(report_holds(written, "create procedure pr_a")) << written;
    EXPECT_FALSE(report_holds(written, from_ansi(last_step_statements().first))) << written;
}

// Hundreds of entries with one failing, verified afterwards: the report grows
// by that entry's statement and texts, not by the package.
TEST_F(ReportFixture, AFailedEntryAmongHundredsIsTheOnlyEntryTold) {
    constexpr int kEntries = 300;
    constexpr int kFailing = 150;
    std::vector<PackageEntry> entries;
    for (int i = 1; i <= kEntries; ++i)
        entries.push_back({"pr_MS_" + std::to_string(i) + ".sql", script_of("pr_" + std::to_string(i))});
    const std::filesystem::path package = run_dir.write("db.dat", write_package(entries));
    const std::string failing_create = "create procedure pr_" + std::to_string(kFailing) + "\r\n";
    peer.answer_prefix(failing_create, PeerAnswer::fail(2714, "数据库中已存在名为 'pr_150' 的对象。"));
    peer.answer_prefix("select case when ", PeerAnswer::row("1"));

    const ProcessResult result = run({"--report", report_file.string(), "--verify"});

    EXPECT_EQ(result.exit_status, 4) << result.out << result.err;
    const std::string written = read_bytes(report_file);
    const json doc = json::parse(written);
    const std::string error = "[FreeTDS][SQL Server]数据库中已存在名为 'pr_150' 的对象。";
    EXPECT_EQ(doc["package"]["path"], std::filesystem::absolute(package).string());
    EXPECT_EQ(doc["package"]["size"], std::filesystem::file_size(package));
    EXPECT_EQ(doc["package"]["sha256"], lines_of(run_process({"sha256sum", package.string()}, {}).out).at(0).substr(0, 64));
    EXPECT_EQ(doc["package"]["entries_for_server"], kEntries);

    // The installer stops at the failed entry; the drop of an object that is
    // not there yet fails harmlessly and is only counted.
    const json& counts = doc["counts"];
    EXPECT_EQ(counts["entries"]["installed"], kFailing - 1);
    EXPECT_EQ(counts["entries"]["failed"], 1);
    EXPECT_EQ(counts["entries"]["not_reached"], kEntries - kFailing);
    EXPECT_EQ(counts["entries"]["drops_refused"], kFailing);
    EXPECT_EQ(counts["entries"]["statements"]["failed"], 1);
    EXPECT_GE(counts["entries"]["statements"]["ok"], kFailing - 1);
    EXPECT_GT(counts["verify"]["present"], kEntries);
    EXPECT_EQ(counts["verify"]["missing"], 0);
    for (const json& check : doc["checks"]) EXPECT_EQ(check["verdict"], "not checked") << check;

    EXPECT_EQ(doc["entries"], (json{{{"name", "pr_MS_150.sql"}, {"outcome", "failed"}, {"error", error}}}));
    ASSERT_EQ(doc["failures"].size(), 1u);
    const json& failed = doc["failures"][0];
    EXPECT_EQ(failed["phase"], "entries");
    EXPECT_EQ(failed["place"], (json{{"entry", "pr_MS_150.sql"}, {"part", "create"}}));
    EXPECT_TRUE(failed["text"].get<std::string>().starts_with(failing_create)) << failed["text"];
    EXPECT_EQ(failed["error"], error);
    EXPECT_EQ(doc["reason"], "package entry pr_MS_150.sql failed: " + error);
    EXPECT_EQ(last_line(result.err), "dbupgrade: run: package entry pr_MS_150.sql failed: " + error + " (exit 4)");

    for (const int other : {1, 149, 151, kEntries})
        EXPECT_FALSE(report_holds(written, "create procedure pr_" + std::to_string(other) + "\r")) << other;
    EXPECT_FALSE(report_holds(written, "select case when "));
    EXPECT_LT(written.size(), 16u * 1024u);
}

TEST_F(ReportFixture, ADryRunSaysSoAndCountsWhatWouldBeSent) {
    run_dir.write("db.dat", write_package({{"pr_MS_a.sql", script_of("pr_a")}}));
    peer.set_marker(final_marker());

    const ProcessResult result = run({"--dry-run", "--report", report_file.string()});

    EXPECT_EQ(result.exit_status, 0) << result.err;
    const json doc = report();
    EXPECT_EQ(doc["dry_run"], true);
    EXPECT_EQ(doc["failures"], json::array());
    EXPECT_EQ(doc["counts"]["entries"]["not_sent"], 1);
    EXPECT_EQ(doc["counts"]["catalogue"][0]["step"], final_marker());
    EXPECT_EQ(doc["counts"]["catalogue"][0]["not_sent"], last_step_statements().count);
    EXPECT_EQ(doc["entries"], json::array());
    EXPECT_EQ(doc["marker_after"], final_marker());
    EXPECT_EQ(doc["reason"], "");
}

TEST_F(ReportFixture, ARefusedConnectionIsReportedWithTheServerAndDatabaseTried) {
    peer.refuse_login(18456, "用户 'vantrel' 登录失败。");

    const ProcessResult result = run({"--report", report_file.string()});

    EXPECT_EQ(result.exit_status, 2);
    const json doc = report();
    EXPECT_EQ(doc["exit_status"], 2);
    EXPECT_EQ(doc["server"], peer.server_name());
    EXPECT_EQ(doc["database"], "pos");
    ASSERT_EQ(doc["failures"].size(), 1u);
    EXPECT_EQ(doc["failures"][0]["kind"], "connect");
    const std::string error = doc["failures"][0]["error"];
    EXPECT_NE(error.find("用户 'vantrel' 登录失败。"), std::string::npos);
    ASSERT_EQ(doc["messages"].size(), 2u);
    EXPECT_EQ(doc["messages"][1], (json{{"title", "Corvane商业管理软件"}, {"text", "不能连接到数据库"}}));
    EXPECT_TRUE(doc["marker_before"].is_null());
    EXPECT_TRUE(doc["marker_after"].is_null());
    EXPECT_TRUE(doc["package"].is_null());
    const std::string reason = "cannot connect to server '" + peer.server_name() + "', database 'pos': " + error;
    EXPECT_EQ(doc["reason"], reason);
    // On one line: the driver's line break is shown escaped.
    EXPECT_EQ(last_line(result.err), "dbupgrade: run: " + std::regex_replace(reason, std::regex("\n"), "\\n") + " (exit 2)");
}

TEST_F(ReportFixture, ABadSettingsFileIsReportedAsTheProblem) {
    const ProcessResult result = run_subcommand({"--settings", "/nonexistent/settings.ini", "--report", report_file.string()});

    EXPECT_EQ(result.exit_status, 1);
    const json doc = report();
    EXPECT_EQ(doc["exit_status"], 1);
    EXPECT_EQ(doc["problem"], "settings file '/nonexistent/settings.ini': not found");
    EXPECT_EQ(doc["reason"], doc["problem"]);
    EXPECT_EQ(last_line(result.err), "dbupgrade: run: settings file '/nonexistent/settings.ini': not found (exit 1)");
    EXPECT_EQ(peer.request_count(), 0u);
}

// A run that stops has no closing read: marker_after says so instead of
// repeating the first read.
TEST_F(ReportFixture, ALostConnectionLeavesTheClosingMarkerUnreadAndIsTheReason) {
    peer.close_at_batch(8);  // the marker's second read, before the first step

    const ProcessResult result = run({"--report", report_file.string()});

    EXPECT_EQ(result.exit_status, 5) << result.out << result.err;
    const json doc = report();
    EXPECT_EQ(doc["exit_status"], 5);
    EXPECT_EQ(doc["marker_before"], "00000000");
    EXPECT_TRUE(doc["marker_after"].is_null());
    ASSERT_FALSE(doc["failures"].empty());
    const json& lost = doc["failures"][0];
    EXPECT_EQ(lost["connection_lost"], true) << doc["failures"];
    EXPECT_EQ(doc["reason"], "the connection was lost: " + lost["error"].get<std::string>());
    EXPECT_EQ(last_line(result.err), "dbupgrade: run: " + doc["reason"].get<std::string>() + " (exit 5)");
}

// A script that reads the output takes a run whose output was lost (a full
// disk, a reader that went away) for a failed one, and so must the report.
TEST_F(ReportFixture, OutputThatCannotBeWrittenIsTheReportsStatusToo) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    run_dir.write("db.dat", write_package({{"pr_MS_a.sql", script_of("pr_a")}}));
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    close(pipe_ends[0]);
    for (const std::string& output : {std::string("/dev/full"), "/dev/fd/" + std::to_string(pipe_ends[1])}) {
        const ProcessResult result = run_dbupgrade({"run", "--settings", settings.string(), "--run-dir",
                                                    run_dir.path().string(), "--report", report_file.string()},
                                                   ProcessSetup{.directory = {}, .environment = {}, .output = output});

        EXPECT_EQ(result.exit_status, 1) << output << ": " << result.err;
        EXPECT_EQ(report()["exit_status"], 1) << output;
        EXPECT_EQ(report()["reason"], "cannot write standard output") << output;
    }
    close(pipe_ends[1]);
}

// A report asked for and not written (here a file-size limit stands in for a
// full disk) leaves nothing to say that the run went through.
TEST_F(ReportFixture, AReportThatCannotBeWrittenMakesARunThatWentThroughExitOne) {
    run_dir.write("db.dat", write_package({{"pr_MS_a.sql", script_of("pr_a")}}));
    peer.set_marker(final_marker());
    const std::string script = "ulimit -f 1; trap '' XFSZ; exec \"$0\" \"$@\"";
    const ProcessResult result =
        run_process({"/bin/sh", "-c", script, DBUPGRADE_PATH, "run", "--settings", settings.string(), "--run-dir",
                     run_dir.path().string(), "--report", report_file.string()},
                    {});

    EXPECT_EQ(result.exit_status, 1) << result.out << result.err;
    EXPECT_EQ(last_line(result.err),
              "dbupgrade: run: cannot write the report to " + report_file.string() + ": File too large (exit 1)");
    EXPECT_FALSE(std::filesystem::exists(report_file));
}

// A BEL or a colour change in a server's text acts on no terminal: escaped
// on standard output, kept as it came in the report.
TEST_F(ReportFixture, ControlCharactersOfServerTextsAreEscapedOnTheTerminalOnly) {
    const std::string text = "bell\a, \x1B[31mred\x1B[0m, tab\t.";
    peer.answer_exact("\nprint 'a'", PeerAnswer::fail(50000, text));

    const ProcessResult result = run({"--report", report_file.string()});

    EXPECT_EQ(result.out.find_first_of("\a\x1B\t"), std::string::npos) << result.out;
    const Lines out = lines_of(result.out);
    EXPECT_NE(std::find(out.begin(), out.end(),
                        "a.sql 失败：[FreeTDS][SQL Server]bell\\x07, \\x1B[31mred\\x1B[0m, tab\\t."),
              out.end())
        << result.out;
    EXPECT_EQ(report()["scripts"][0]["failed_batches"][0]["error"], "[FreeTDS][SQL Server]" + text);
}

}  // namespace
