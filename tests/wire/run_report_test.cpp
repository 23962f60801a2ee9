// The report a support desk reads: `dbupgrade run --report FILE` against the
// peer, parsed back, for a full run (with a GBK server text and bytes that GBK
// cannot map), a dry run, and a connection that is refused.

#include "catalogue_lines.h"
#include "loopback_socket.h"
#include "peer_run.h"
#include "procpack/package_format.h"
#include "runtime/codepage.h"
#include "statements.h"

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

const json* statement_with(const json& doc, const std::string& text) {
    for (const json& s : doc["statements"])
        if (s.value("text", "") == text) return &s;
    return nullptr;
}

TEST_F(ReportFixture, AFullRunTellsEveryStatementScriptEntryAndMessage) {
    // The second script's batch fails with a Chinese server text; its first
    // batch holds a byte that GBK cannot map.
    install_dir.write("32k/b.sql", "print '\xFF'\r\nGO\r\nselect * from t_x\r\nGO\r\n");
    peer.answer_prefix("\nselect * from t_x", PeerAnswer::fail(208, "对象名 't_x' 无效。"));
    run_dir.write("db.dat", write_package({{"pr_MS_a.sql", script_of("pr_a")}, {"pr_MS_bad.sql", "select 1"}}));

    const ProcessResult result = run({"--report", report_file.string()});

    const json doc = report();
    EXPECT_EQ(doc["tool"], "dbupgrade");
    EXPECT_FALSE(doc["version"].get<std::string>().empty());
    EXPECT_EQ(doc["server"], peer.server_name());
    EXPECT_EQ(doc["database"], "pos");
    EXPECT_EQ(doc["dry_run"], false);
    EXPECT_TRUE(std::regex_match(doc["started"].get<std::string>(), kIsoTime)) << doc["started"];
    EXPECT_TRUE(std::regex_match(doc["ended"].get<std::string>(), kIsoTime)) << doc["ended"];
    EXPECT_EQ(doc["marker_before"], "00000000");
    EXPECT_EQ(doc["marker_after"], final_marker());
    EXPECT_EQ(doc["exit_status"], result.exit_status);

    const json* lock = statement_with(doc, statements::kLockQuery);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ((*lock)["row"], "0");
    const json* failed = statement_with(doc, "\nselect * from t_x");
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ((*failed)["outcome"], "failed");
    EXPECT_EQ((*failed)["error"], "[FreeTDS][SQL Server]对象名 't_x' 无效。");
    EXPECT_NE(statement_with(doc, "\nprint '" + kReplacement + "'"), nullptr);
    EXPECT_EQ(doc["statements"].back()["text"], statements::kMarkerQuery);  // read again for the report

    EXPECT_EQ(doc["scripts"], (json{{{"name", "a.sql"}, {"failed_batches", json::array()}},
                                    {{"name", "b.sql"},
                                     {"failed_batches",
                                      {{{"batch", 2}, {"error", "[FreeTDS][SQL Server]对象名 't_x' 无效。"}}}}}}));
    EXPECT_EQ(doc["entries"], (json{{{"name", "pr_MS_a.sql"}, {"outcome", "installed"}},
                                    {{"name", "pr_MS_bad.sql"}, {"outcome", "rejected"}}}));
    EXPECT_EQ(doc["messages"], (json{{{"title", "提示"}, {"text", "存储过程重建完成，1 个批处理失败"}},
                                     {{"title", "Corvane商业管理软件"}, {"text", "pr_MS_bad.sql 语法错误！"}},
                                     {{"title", "Corvane商业管理软件"},
                                      {"text", "更新未全部完成：1 个存储过程或触发器没有更新，1 个脚本批处理失败，见前面的消息。"}}}));
}

TEST_F(ReportFixture, ADryRunSaysSoAndListsWhatWouldBeSent) {
    run_dir.write("db.dat", write_package({{"pr_MS_a.sql", script_of("pr_a")}}));
    peer.set_marker(final_marker());

    const ProcessResult result = run({"--dry-run", "--report", report_file.string()});

    EXPECT_EQ(result.exit_status, 0) << result.err;
    const json doc = report();
    EXPECT_EQ(doc["dry_run"], true);
    const json* drop = statement_with(doc, "drop procedure pr_a");
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ((*drop)["outcome"], "not sent");
    EXPECT_EQ(doc["entries"], (json{{{"name", "pr_MS_a.sql"}, {"outcome", "not sent"}}}));
    EXPECT_EQ(doc["marker_after"], final_marker());
}

TEST_F(ReportFixture, ARefusedConnectionIsReportedWithItsMessages) {
    peer.refuse_login(18456, "用户 'vantrel' 登录失败。");

    const ProcessResult result = run({"--report", report_file.string()});

    EXPECT_EQ(result.exit_status, 2);
    const json doc = report();
    EXPECT_EQ(doc["exit_status"], 2);
    EXPECT_EQ(doc["server"], peer.server_name());
    EXPECT_EQ(doc["database"], "pos");
    ASSERT_EQ(doc["statements"].size(), 1u);
    EXPECT_EQ(doc["statements"][0]["kind"], "connect");
    EXPECT_EQ(doc["statements"][0]["outcome"], "failed");
    EXPECT_NE(doc["statements"][0]["error"].get<std::string>().find("用户 'vantrel' 登录失败。"), std::string::npos);
    ASSERT_EQ(doc["messages"].size(), 2u);
    EXPECT_EQ(doc["messages"][1], (json{{"title", "Corvane商业管理软件"}, {"text", "不能连接到数据库"}}));
    EXPECT_TRUE(doc["marker_before"].is_null());
    EXPECT_TRUE(doc["marker_after"].is_null());
    EXPECT_EQ(doc["scripts"], json::array());
}

TEST_F(ReportFixture, ABadSettingsFileIsReportedAsTheProblem) {
    const ProcessResult result = run_subcommand({"--settings", "/nonexistent/settings.ini", "--report", report_file.string()});

    EXPECT_EQ(result.exit_status, 1);
    const json doc = report();
    EXPECT_EQ(doc["exit_status"], 1);
    EXPECT_EQ(doc["problem"], "settings file '/nonexistent/settings.ini': not found");
    EXPECT_EQ(peer.request_count(), 0u);
}

// A run that stops has no closing read: marker_after says so instead of
// repeating the first read.
TEST_F(ReportFixture, ALostConnectionLeavesTheClosingMarkerUnread) {
    peer.close_at_batch(8);  // the first statement of the first step

    const ProcessResult result = run({"--report", report_file.string()});

    EXPECT_EQ(result.exit_status, 5) << result.out << result.err;
    const json doc = report();
    EXPECT_EQ(doc["exit_status"], 5);
    EXPECT_EQ(doc["marker_before"], "00000000");
    EXPECT_TRUE(doc["marker_after"].is_null());
    EXPECT_EQ(doc["statements"].back()["connection_lost"], true);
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
    }
    close(pipe_ends[1]);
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
