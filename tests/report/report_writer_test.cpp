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

// One report with a value in most fields. It has Chinese text, a failed statement that also lost
// its connection, and a failed batch with no batch number.
RunReport sample_report() {
    RunReport r;
    r.tool_version = "2021.6.15";
    r.server = "192.0.2.10,1433";
    r.database = "门店";
    r.started = "2024-05-01T09:30:00+08:00";
    r.ended = "2024-05-01T09:31:00+08:00";
    r.marker_before = "00000000";
    r.statements = {
        {.kind = StatementRecord::Kind::connect},
        {.kind = StatementRecord::Kind::query, .text = "select 1", .row = "1"},
        {.kind = StatementRecord::Kind::exec,
         .text = "drop table t",
         .outcome = StatementRecord::Outcome::failed,
         .error = "无法删除表 't'",
         .connection_lost = true},
        {.kind = StatementRecord::Kind::rollback},
    };
    // The second failed batch has no batch number, and it must be written as null.
    r.scripts = {{"a.sql", {{2, "对象名 't_x' 无效。"}, {std::nullopt, "无法读取文件"}}}};
    // The installed entry's error is empty, and the writer leaves it out.
    r.entries = {{"pr_MS_a.sql", EntryRecord::Outcome::installed, {}},
                 {"pr_MS_c.sql", EntryRecord::Outcome::failed, "There is already an object named 'pr_c'."}};
    r.messages = {{"提示", "存储过程重建成功"}};
    r.exit_status = 4;
    return r;
}

TEST(ReportWriter, WritesEveryFieldAndParsesBack) {
    // Parsing the written text back checks both that it is valid JSON and what each field holds.
    const json doc = json::parse(report_json(sample_report()));

    // The tool name is written though sample_report sets none.
    EXPECT_EQ(doc["tool"], "dbupgrade");
    EXPECT_EQ(doc["version"], "2021.6.15");
    EXPECT_EQ(doc["server"], "192.0.2.10,1433");
    EXPECT_EQ(doc["database"], "门店");
    // dry_run comes out false when not set, and marker_after, never set, comes out as null.
    EXPECT_EQ(doc["dry_run"], false);
    EXPECT_EQ(doc["marker_before"], "00000000");
    EXPECT_TRUE(doc["marker_after"].is_null());
    // A statement's empty text, row and error are left out, and an unset outcome is written as ok.
    EXPECT_EQ(doc["statements"][0], (json{{"kind", "connect"}, {"outcome", "ok"}}));
    EXPECT_EQ(doc["statements"][1], (json{{"kind", "query"}, {"outcome", "ok"}, {"text", "select 1"}, {"row", "1"}}));
    EXPECT_EQ(doc["statements"][2], (json{{"kind", "exec"},
                                          {"outcome", "failed"},
                                          {"text", "drop table t"},
                                          {"error", "无法删除表 't'"},
                                          {"connection_lost", true}}));
    EXPECT_EQ(doc["statements"][3], (json{{"kind", "rollback"}, {"outcome", "ok"}}));
    EXPECT_EQ(doc["scripts"][0]["failed_batches"],
              (json{{{"batch", 2}, {"error", "对象名 't_x' 无效。"}}, {{"batch", nullptr}, {"error", "无法读取文件"}}}));
    EXPECT_EQ(doc["entries"][1], (json{{"name", "pr_MS_c.sql"},
                                       {"outcome", "failed"},
                                       {"error", "There is already an object named 'pr_c'."}}));
    EXPECT_EQ(doc["entries"][0], (json{{"name", "pr_MS_a.sql"}, {"outcome", "installed"}}));
    EXPECT_EQ(doc["messages"][0], (json{{"title", "提示"}, {"text", "存储过程重建成功"}}));
    EXPECT_EQ(doc["exit_status"], 4);
    // An empty problem is left out of the document entirely.
    EXPECT_FALSE(doc.contains("problem"));
}

TEST(ReportWriter, NeverWritesInvalidUtf8) {
    RunReport r;
    // The literal is split so that 'b' is not read as part of the \xFF escape. A lone 0xFF byte is
    // not valid UTF-8.
    r.messages = {{"t", "a\xFF" "b"}};
    const json doc = json::parse(report_json(r));
    EXPECT_EQ(doc["messages"][0]["text"], "a\xEF\xBF\xBD" "b");
}

// A NUL byte is a character like any other in a server's text.
TEST(ReportWriter, KeepsTextsWholePastANul) {
    RunReport r;
    // The length argument keeps the text past the NUL, which a bare char pointer would stop at.
    const std::string text("before\0after", 12);
    r.statements = {{.kind = StatementRecord::Kind::query, .text = "select v", .row = text}};
    r.messages = {{"t", text}};
    const std::string written = report_json(r);
    EXPECT_NE(written.find("before\\u0000after"), std::string::npos) << written;
    const json doc = json::parse(written);
    EXPECT_EQ(doc["statements"][0]["row"], text);
    EXPECT_EQ(doc["messages"][0]["text"], text);
}

TEST(ReportWriter, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    TempDir dir;
    // An old file is put there for the write to replace.
    dir.write("report.json", "old");

    ASSERT_TRUE(write_report(dir.path() / "report.json", sample_report()));

    EXPECT_EQ(json::parse(read_bytes(dir.path() / "report.json"))["exit_status"], 4);
    // Only report.json is left in the directory, so no temporary file remains after the replace.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
    // Writing into a directory that does not exist fails and returns false.
    EXPECT_FALSE(write_report(dir.path() / "missing" / "report.json", sample_report()));
}

struct TimeCase {
    const char* zone;
    const char* text;
};

class ReportTimeTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ReportTimeTest, LocalTimeCarriesItsOffset) {
    // TZ is saved and restored because setenv changes it for the whole process, and later tests
    // would see it.
    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    setenv("TZ", GetParam().zone, 1);
    // tzset makes the C library reread TZ before the local time is computed.
    tzset();
    // 2024-01-15T00:00:00Z
    const auto moment = std::chrono::system_clock::from_time_t(1705276800);
    const std::string text = iso8601_local(moment);
    if (saved) setenv("TZ", previous.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    EXPECT_EQ(text, GetParam().text);
}

// In January, America/St_Johns is 3:30 behind UTC, so midnight UTC on the 15th reads 20:30 on the
// 14th with -03:30.
INSTANTIATE_TEST_SUITE_P(Zones, ReportTimeTest,
                         ::testing::Values(TimeCase{"UTC", "2024-01-15T00:00:00+00:00"},
                                           TimeCase{"Asia/Shanghai", "2024-01-15T08:00:00+08:00"},
                                           TimeCase{"America/St_Johns", "2024-01-14T20:30:00-03:30"}),
                         [](const auto& row) {
                             // Test names allow only letters, digits and underscores, so the slash
                             // in Asia/Shanghai becomes an underscore.
                             std::string label = row.param.zone;
                             std::replace_if(label.begin(), label.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return label;
                         });

}  // namespace
