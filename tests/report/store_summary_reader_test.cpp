// Reading a report for the summary line: what is kept, and that the parts it
// passes over unparsed (statements, entries, counts) cannot hide or forge the
// fields after them, wherever the file's pieces happen to be cut.

#include "report/store_summary_reader.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ReadResult {
    bool ok = false;
    StoreSummary summary;
    std::string problem;
};

ReadResult read(const std::filesystem::path& path) {
    ReadResult result;
    result.ok = read_store_summary(path, result.summary, result.problem);
    return result;
}

// A report of format 1 as the run wrote it before format 2: the statements
// array first, then the fields the summary needs. `statements` is its
// contents, written as they are.
std::string format1_report(const std::string& statements) {
    return "{\n  \"tool\": \"dbupgrade\",\n  \"server\": \"10.1.0.5,1433\",\n  \"database\": \"门店\",\n"
           "  \"started\": \"2026-12-13T14:02:11+08:00\",\n  \"marker_before\": null,\n"
           "  \"marker_after\": \"20170521\",\n  \"statements\": [" +
           statements +
           "],\n  \"entries\": [{\"name\": \"p_a_MS.sql\", \"outcome\": \"failed\", \"error\": \"]}\"}],\n"
           "  \"messages\": [{\"title\": \"提示\", \"text\": \"存储过程重建成功\"},\n"
           "               {\"title\": \"Corvane商业管理软件\", \"text\": \"更新失败！(错误信息：x)\"},\n"
           "               {\"title\": \"Corvane商业管理软件\", \"text\": \"更新成功！\"}],\n"
           "  \"checks\": [{\"expected\": \"p_a\", \"verdict\": \"missing\", \"extra\": {\"verdict\": \"present\"}},\n"
           "             {\"expected\": \"p_b\", \"verdict\": \"not checked\"},\n"
           "             {\"expected\": \"p_c\", \"verdict\": \"present\"}],\n"
           "  \"exit_status\": 4\n}\n";
}

void expect_format1_fields(const ReadResult& r, const std::string& context) {
    ASSERT_TRUE(r.ok) << context << ": " << r.problem;
    EXPECT_EQ(r.summary.store, "store-a") << context;
    EXPECT_EQ(r.summary.server, "10.1.0.5,1433") << context;
    EXPECT_EQ(r.summary.database, "门店") << context;
    EXPECT_EQ(r.summary.started, "2026-12-13T14:02:11+08:00") << context;
    EXPECT_EQ(r.summary.marker_before, std::nullopt) << context;
    EXPECT_EQ(r.summary.marker_after, "20170521") << context;
    EXPECT_EQ(r.summary.exit_status, 4) << context;
    EXPECT_EQ(r.summary.missing, 1) << context;
    EXPECT_EQ(r.summary.not_checked, 1) << context;
    // The success notices around the failure are passed over.
    EXPECT_EQ(r.summary.reason, "[Corvane商业管理软件] 更新失败！(错误信息：x)") << context;
}

// Texts that a parser which skips by counting brackets gets wrong unless it
// follows strings and their escapes: brackets and quotes inside texts,
// escaped backslashes before a closing quote, nested objects.
const std::string kTrickyStatement =
    R"({"kind": "exec", "text": "select ']' + '}' + \"[\" -- \\\" ]]]", "outcome": "failed",)"
    R"( "row": {"a": [1, {"b": "\\"}]}, "error": "\\\\"})";

TEST(StoreSummaryReader, ReadsAFormat1ReportPassingOverItsStatements) {
    const TempDir dir;
    std::string statements = kTrickyStatement;
    for (int i = 0; i < 2000; ++i) statements += ",\n    " + kTrickyStatement;  // several pieces of the file

    expect_format1_fields(read(dir.write("store-a.json", format1_report(statements))), "long");
    expect_format1_fields(read(dir.write("store-a.json", format1_report(""))), "empty");
}

// The file is read in pieces of 64 KiB: every byte of a tricky text falls on
// a piece's last byte once.
TEST(StoreSummaryReader, APieceCutAnywhereInASkippedTextChangesNothing) {
    const TempDir dir;
    const std::size_t piece = 64 * 1024;
    const std::size_t before_statements = format1_report("").find("\"statements\": [") + 15;
    for (std::size_t shift = 0; shift <= kTrickyStatement.size(); ++shift) {
        // The tricky text begins `shift` bytes before the end of the first piece.
        const std::string filler = std::string(piece - before_statements - shift - 4, 'x');
        const std::string statements = "\"" + filler + "\", " + kTrickyStatement;
        expect_format1_fields(read(dir.write("store-a.json", format1_report(statements))),
                              "shift " + std::to_string(shift));
    }
}

// A report cut short (a full disk, a copy interrupted) is no report, even
// when the cut falls inside the part that is passed over.
TEST(StoreSummaryReader, AReportCutShortIsNoReport) {
    const TempDir dir;
    const std::string whole = format1_report(kTrickyStatement + ", " + kTrickyStatement);
    for (const std::size_t end : {whole.find("\"statements\"") + 20, whole.find("\"messages\""), whole.size() - 3}) {
        const ReadResult r = read(dir.write("store-a.json", whole.substr(0, end)));
        EXPECT_FALSE(r.ok) << end;
        EXPECT_EQ(r.problem, "is not a dbupgrade report") << end;
    }
}

TEST(StoreSummaryReader, TheReasonShownForAFailedStore) {
    struct Case {
        const char* name;
        std::string fields;
        std::string reason;
    };
    const std::string failure = R"({"title": "提示", "text": "不能连接到数据库！"})";
    const std::string success = R"({"title": "提示", "text": "存储过程重建成功"})";
    const Case cases[] = {
        {"format 2: its reason", R"("format": 2, "reason": "entry p_a failed: bad", "problem": "p", "messages": [)" +
                                     failure + "]",
         "entry p_a failed: bad"},
        {"empty reason: the fallback", R"("reason": "", "messages": [)" + failure + "]", "[提示] 不能连接到数据库！"},
        {"no reason: the problem", R"("problem": "settings file 'x.ini': not found", "messages": [)" + failure + "]",
         "settings file 'x.ini': not found"},
        {"the last failure, not the first message", R"("messages": [)" + success + ", " + failure + ", " + success + "]",
         "[提示] 不能连接到数据库！"},
        {"only success notices", R"("messages": [)" + success + "]", ""},
        {"no messages", R"("messages": [])", ""},
    };
    const TempDir dir;
    for (const Case& c : cases) {
        const ReadResult r =
            read(dir.write("s.json", R"({"tool": "dbupgrade", "exit_status": 2, )" + c.fields + "}"));
        ASSERT_TRUE(r.ok) << c.name << ": " << r.problem;
        EXPECT_EQ(r.summary.reason, c.reason) << c.name;
    }
}

TEST(StoreSummaryReader, WhatIsNoReportSaysWhy) {
    const std::string no_report = "is not a dbupgrade report";
    const std::string bad_status = "is not a dbupgrade report: its exit_status is not an integer from 0 to 255";
    const std::pair<std::string, std::string> cases[] = {
        {R"({"tool": "dbupgrade", "exit_status": 4294967296})", bad_status},
        {R"({"tool": "dbupgrade", "exit_status": 256})", bad_status},
        {R"({"tool": "dbupgrade", "exit_status": -1})", bad_status},
        {R"({"tool": "dbupgrade", "exit_status": 4.0})", bad_status},
        {R"({"tool": "dbupgrade", "exit_status": "0"})", bad_status},
        {R"({"tool": "dbupgrade", "exit_status": [0]})", bad_status},
        {R"({"tool": "dbupgrade", "exit_status": 0, "exit_status": null})", bad_status},
        {R"({"tool": "dbupgrade"})", bad_status},
        {R"({"tool": "dbupgrade", "format": 3, "exit_status": 0})",
         "is not a dbupgrade report: its format is not 1 or 2"},
        {R"({"tool": "other", "exit_status": 0})", no_report},
        {R"([{"tool": "dbupgrade", "exit_status": 0}])", no_report},
        {R"({"tool": "dbupgrade", "exit_status": 0} trailing)", no_report},
        {"", no_report},
    };
    const TempDir dir;
    for (const auto& [text, problem] : cases) {
        const ReadResult r = read(dir.write("s.json", text));
        EXPECT_FALSE(r.ok) << text;
        EXPECT_EQ(r.problem, problem) << text;
    }
    for (const char* status : {"0", "255"})
        EXPECT_TRUE(read(dir.write("s.json", std::string(R"({"tool": "dbupgrade", "exit_status": )") + status + "}")).ok)
            << status;
    EXPECT_EQ(read(dir.path() / "missing.json").problem, "cannot be read");
}

}  // namespace
