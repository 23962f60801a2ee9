// The report document: parsed back, its fields as the README lists them, and
// its file replaced whole.

#include "report/report_time.h"
#include "report/report_writer.h"

#include "runtime/codepage.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace {

using nlohmann::json;

RunReport sample_report() {
    RunReport r;
    r.tool_version = "2021.6.15";
    r.server = "192.0.2.10,1433";
    r.database = "门店";
    r.started = "2024-05-01T09:30:00+08:00";
    r.ended = "2024-05-01T09:31:00+08:00";
    r.marker_before = "00000000";
    r.package = PackageRecord{"/run/db.dat", 1234, std::string(64, 'a'), 2};
    r.counts.catalogue = {{"00000000", {.ok = 7, .failed = 1}}};
    r.counts.scripts = 1;
    r.counts.entries = {.installed = 1, .failed = 1};
    r.failures = {{Phase::catalogue,
                   {.step = "00000000", .statement = 3},
                   {.kind = StatementRecord::Kind::exec,
                    .text = "drop table t",
                    .outcome = StatementRecord::Outcome::failed,
                    .error = "无法删除表 't'",
                    .connection_lost = true}},
                  {Phase::entries,
                   {.entry = "pr_MS_c.sql", .part = "create"},
                   {.kind = StatementRecord::Kind::exec,
                    .text = "create procedure pr_c",
                    .outcome = StatementRecord::Outcome::failed,
                    .error = "There is already an object named 'pr_c'."}}};
    r.scripts = {{"a.sql", {{2, "对象名 't_x' 无效。"}, {std::nullopt, "无法读取文件"}}}};
    r.entries = {{"pr_MS_c.sql", EntryRecord::Outcome::failed, "There is already an object named 'pr_c'."}};
    r.messages = {{"提示", "存储过程重建成功"}};
    r.reason =
        "package entry pr_MS_c.sql failed: There is already an object "
        "named 'pr_c'.";
    r.exit_status = 4;
    return r;
}

TEST(ReportWriter, WritesEveryFieldAndParsesBack) {
    const json doc = json::parse(report_json(sample_report()));

    EXPECT_EQ(doc["tool"], "dbupgrade");
    EXPECT_EQ(doc["format"], 2);
    EXPECT_EQ(doc["version"], "2021.6.15");
    EXPECT_EQ(doc["server"], "192.0.2.10,1433");
    EXPECT_EQ(doc["database"], "门店");
    EXPECT_EQ(doc["dry_run"], false);
    EXPECT_EQ(doc["marker_before"], "00000000");
    EXPECT_TRUE(doc["marker_after"].is_null());
    EXPECT_EQ(
        doc["package"],
        (json{{"path", "/run/db.dat"}, {"size", 1234}, {"sha256", std::string(64, 'a')}, {"entries_for_server", 2}}));
    EXPECT_EQ(doc["counts"]["catalogue"][0],
              (json{{"ok", 7}, {"failed", 1}, {"no_row", 0}, {"not_sent", 0}, {"step", "00000000"}}));
    EXPECT_EQ(doc["counts"]["scripts"]["run"], 1);
    EXPECT_EQ(doc["counts"]["entries"]["installed"], 1);
    EXPECT_EQ(doc["counts"]["entries"]["failed"], 1);
    EXPECT_EQ(doc["counts"]["verify"]["present"], 0);
    EXPECT_EQ(doc["failures"][0], (json{{"phase", "catalogue"},
                                        {"place", {{"step", "00000000"}, {"statement", 3}}},
                                        {"kind", "exec"},
                                        {"text", "drop table t"},
                                        {"error", "无法删除表 't'"},
                                        {"connection_lost", true}}));
    EXPECT_EQ(doc["failures"][1]["place"], (json{{"entry", "pr_MS_c.sql"}, {"part", "create"}}));
    EXPECT_EQ(doc["scripts"][0]["failed_batches"], (json{{{"batch", 2}, {"error", "对象名 't_x' 无效。"}},
                                                         {{"batch", nullptr}, {"error", "无法读取文件"}}}));
    EXPECT_EQ(
        doc["entries"][0],
        (json{{"name", "pr_MS_c.sql"}, {"outcome", "failed"}, {"error", "There is already an object named 'pr_c'."}}));
    EXPECT_EQ(doc["messages"][0], (json{{"title", "提示"}, {"text", "存储过程重建成功"}}));
    EXPECT_TRUE(doc["checks"].is_null());
    EXPECT_EQ(doc["reason"],
              "package entry pr_MS_c.sql failed: There is already "
              "an object named 'pr_c'.");
    EXPECT_EQ(doc["exit_status"], 4);
    EXPECT_FALSE(doc.contains("problem"));
    EXPECT_FALSE(doc.contains("statements"));
}

TEST(ReportWriter, NeverWritesInvalidUtf8) {
    RunReport r;
    r.messages = {{"t",
                   "a\xFF"
                   "b"}};
    const json doc = json::parse(report_json(r));
    EXPECT_EQ(doc["messages"][0]["text"],
              "a\xEF\xBF\xBD"
              "b");
}

// A NUL byte is a character like any other in a server's text.
TEST(ReportWriter, KeepsTextsWholePastANul) {
    RunReport r;
    const std::string text("before\0after", 12);
    r.failures = {{Phase::other, {}, {.kind = StatementRecord::Kind::query, .text = "select v", .error = text}}};
    r.messages = {{"t", text}};
    const std::string written = report_json(r);
    EXPECT_NE(written.find("before\\u0000after"), std::string::npos) << written;
    const json doc = json::parse(written);
    EXPECT_EQ(doc["failures"][0]["error"], text);
    EXPECT_EQ(doc["messages"][0]["text"], text);
}

TEST(ReportWriter, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    TempDir dir;
    dir.write("report.json", "old");

    ASSERT_TRUE(write_report(dir.path() / "report.json", sample_report()));

    EXPECT_EQ(json::parse(read_bytes(dir.path() / "report.json"))["exit_status"], 4);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
    EXPECT_FALSE(write_report(dir.path() / "missing" / "report.json", sample_report()));
}

struct TimeCase {
    const char* zone;
    const char* text;
};

class ReportTimeTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ReportTimeTest, LocalTimeCarriesItsOffset) {
    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    setenv("TZ", GetParam().zone, 1);
    tzset();
    // 2024-01-15T00:00:00Z
    const auto moment = std::chrono::system_clock::from_time_t(1705276800);
    const std::string text = iso8601_local(moment);
    if (saved)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Zones, ReportTimeTest,
                         ::testing::Values(TimeCase{"UTC", "2024-01-15T00:00:00+00:00"},
                                           TimeCase{"Asia/Shanghai", "2024-01-15T08:00:00+08:00"},
                                           TimeCase{"America/St_Johns", "2024-01-14T20:30:00-03:30"}),
                         [](const auto& row) {
                             std::string label = row.param.zone;
                             std::replace_if(
                                 label.begin(), label.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return label;
                         });

}  // namespace
