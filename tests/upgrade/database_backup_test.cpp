// The backup before the upgrade: the statement for each server version, the
// quoting of name and path, the paths refused, and what a failure tells.

#include "upgrade/database_backup.h"

#include "recording_operator.h"
#include "runtime/codepage.h"
#include "scripted_session.h"
#include "statements.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using Answer = ScriptedSession::Answer;
using statements::kProductVersionQuery;

// One row of the table test: the label names the instance, the rest are the inputs to
// backup_statement and the text it must give.
struct StatementCase {
    const char* label;
    std::string database;
    std::string path;
    std::string version;
    std::string statement;
};

class BackupStatementTest : public ::testing::TestWithParam<StatementCase> {};

TEST_P(BackupStatementTest, QuotesNameAndPathAndChoosesTheOptionsByVersion) {
    EXPECT_EQ(backup_statement(GetParam().database, GetParam().path, GetParam().version), GetParam().statement);
}

// Version 8 and the empty, unknown version give WITH INIT only, while 9 and later add COPY_ONLY; a
// ']' in the name is doubled inside its brackets and each quote in the path is doubled inside
// N'...'; the GBK case compares ANSI bytes on both sides.
INSTANTIATE_TEST_SUITE_P(
    Statements, BackupStatementTest,
    ::testing::Values(
        StatementCase{"sql_server_2000", "pos", "D:\\bak\\pos.bak", "8.00.2039",
                      "BACKUP DATABASE [pos] TO DISK = N'D:\\bak\\pos.bak' WITH INIT"},
        StatementCase{"sql_server_2005", "pos", "D:\\pos.bak", "9.00.5000.00",
                      "BACKUP DATABASE [pos] TO DISK = N'D:\\pos.bak' WITH COPY_ONLY, INIT"},
        StatementCase{"sql_server_2019", "pos", "D:\\pos.bak", "15.0.2000.5",
                      "BACKUP DATABASE [pos] TO DISK = N'D:\\pos.bak' WITH COPY_ONLY, INIT"},
        StatementCase{"unknown_version", "pos", "D:\\pos.bak", "", "BACKUP DATABASE [pos] TO DISK = N'D:\\pos.bak' WITH INIT"},
        StatementCase{"quotes_doubled", "my]shop", "D:\\o'neil\\it''s.bak", "10.50.1600.1",
                      "BACKUP DATABASE [my]]shop] TO DISK = N'D:\\o''neil\\it''''s.bak' WITH COPY_ONLY, INIT"},
        StatementCase{"gbk_name_and_path", to_ansi("门店数据库"), to_ansi("D:\\备份\\门店.bak"), "8.00.194",
                      to_ansi("BACKUP DATABASE [门店数据库] TO DISK = N'D:\\备份\\门店.bak' WITH INIT")}),
    [](const auto& row) { return std::string(row.param.label); });

// 0x81 is a lead byte without a valid trail here, at the end of the name and before the quote in
// the path, so neither text can be quoted and no statement is made.
TEST(BackupStatement, ANameOrPathWithAnInvalidGbkByteGivesNoStatement) {
    EXPECT_EQ(backup_statement("pos\x81", "D:\\pos.bak", ""), std::nullopt);
    EXPECT_EQ(backup_statement("pos", "D:\\\x81'.bak", ""), std::nullopt);
}

// An emoji has no GBK form, the empty path and the byte 0xFF that is not UTF-8 are refused as
// well, and each refusal leaves the output untouched.
TEST(BackupPath, APathThatGbkCannotHoldIsRefused) {
    std::string ansi = "kept";
    EXPECT_FALSE(backup_path_to_ansi("D:\\备份\\\xF0\x9F\x98\x80.bak", ansi));  // an emoji
    EXPECT_FALSE(backup_path_to_ansi("", ansi));
    EXPECT_FALSE(backup_path_to_ansi("D:\\\xFF.bak", ansi));  // not UTF-8
    EXPECT_EQ(ansi, "kept");
    EXPECT_TRUE(backup_path_to_ansi("D:\\备份\\pos.bak", ansi));
    EXPECT_EQ(ansi, to_ansi("D:\\备份\\pos.bak"));
}

// The session's database name is what goes into the brackets of the statement.
struct BackupFixture : ::testing::Test {
    Transcript transcript;
    ScriptedSession sqlca{transcript};
    RecordingOperator ops{transcript};

    BackupFixture() { sqlca.database = "pos"; }
};

// The version is asked before the backup, and 8.00 picks the statement without COPY_ONLY.
TEST_F(BackupFixture, AsksTheVersionAndSendsTheBackup) {
    sqlca.answer_exact(kProductVersionQuery, Answer::row("8.00.2039"));

    EXPECT_EQ(back_up_database(sqlca, ops, "D:\\pos.bak"), BackupOutcome::backed_up);

    EXPECT_EQ(transcript.lines(), (Lines{"select: " + kProductVersionQuery,
                                         "exec: BACKUP DATABASE [pos] TO DISK = N'D:\\pos.bak' WITH INIT"}));
}

// A failed version query counts as an unknown version, so the backup still goes out without
// COPY_ONLY; its failure ends in one message box carrying the server's text.
TEST_F(BackupFixture, AFailedBackupTellsTheServersTextAndThatNothingRan) {
    sqlca.answer_exact(kProductVersionQuery, Answer::error("Invalid object name."));
    sqlca.answer_prefix("BACKUP DATABASE", Answer::error(to_ansi("无法打开备份设备 'D:\\pos.bak'。"), 3201));

    EXPECT_EQ(back_up_database(sqlca, ops, "D:\\pos.bak"), BackupOutcome::failed);

    EXPECT_EQ(transcript.lines(),
              (Lines{"select: " + kProductVersionQuery, "exec: BACKUP DATABASE [pos] TO DISK = N'D:\\pos.bak' WITH INIT",
                     "msgbox [Corvane商业管理软件] 备份数据库失败，升级操作没有进行。(错误信息：无法打开备份设备 "
                     "'D:\\pos.bak'。)"}));
}

}  // namespace
