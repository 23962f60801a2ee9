/*
 * Tests install_package against a scripted session and a recording operator that both append to
 * one Transcript. Each test can therefore check the whole interleaved order of pointer changes,
 * auto-commit switches, statements sent, commits, rollbacks, beeps and message boxes. A package is
 * written into a temporary run directory with write_package and then installed. Each entry holds a
 * drop, a go line and a create, and the session is expected to receive that create with an
 * encryption clause added. The cases cover filtering by file-name tag, rejected entries, the
 * closing message that also reports an earlier rebuild, failed creates, commits and connections,
 * and missing or damaged packages.
 */
#include "procpack/installer.h"

#include "procpack/package_format.h"
#include "recording_operator.h"
#include "scripted_session.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
// Prefix of every message box the installer shows for the whole run. Per-entry error boxes carry
// the entry's file name in brackets instead, as the failed-create tests expect.
const std::string kApp = "msgbox [Corvane商业管理软件] ";

std::string drop_of(const std::string& object) { return "drop procedure " + object; }
std::string create_of(const std::string& object) { return "create procedure " + object + "\r\nas\r\nbegin\r\nselect 1\r\nend"; }
// What the session must receive for an entry's create. It is create_of's text with a with
// ENCRYPTION line inserted after the object name.
std::string prepared_create_of(const std::string& object) {
    return "create procedure " + object + "\r\n with ENCRYPTION as\r\nbegin\r\nselect 1\r\nend";
}
// The go line separates the drop from the create, and the expected transcripts show them sent as
// two statements.
PackageEntry entry(const std::string& name, const std::string& object) {
    return {name, drop_of(object) + "\r\ngo\r\n" + create_of(object)};
}
// The statements of one entry without its commit, for runs that stop after that entry's create.
Lines sent(const std::string& object) { return {"exec: " + drop_of(object), "exec: " + prepared_create_of(object)}; }
Lines installed(const std::string& object) { return {"exec: " + drop_of(object), "exec: " + prepared_create_of(object), "commit"}; }

Lines join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Shared by every installer test. The transcript is declared before sqlca and ops, so it is
// constructed before either of them receives it.
struct InstallerFixture : ::testing::Test {
    TempDir run_dir;
    Transcript transcript;
    ScriptedSession sqlca{transcript};
    RecordingOperator ops{transcript};

    // As the upgrade driver leaves the session for the installer.
    InstallerFixture() {
        // MSS selects the entries tagged MS (see KindFilterTest). Auto-commit starts on, so a run
        // switches it off before the entries and back on at the end.
        sqlca.dbms = "MSS";
        sqlca.auto_commit = true;
    }
    void package(const std::vector<PackageEntry>& entries) const { run_dir.write("db.dat", write_package(entries)); }
    // A nullopt rebuild_before means no rebuild ran before the installer, and the closing message
    // then speaks for the entries alone.
    InstallOutcome install(const std::optional<RebuildOutcome>& rebuild_before = std::nullopt) {
        return install_package(sqlca, ops, run_dir.path() / "db.dat", rebuild_before);
    }
};

// Opening lines of every run that gets as far as the entries with auto-commit found on.
const Lines kStart{"pointer: busy", "autocommit: off"};
// Closing lines of a fully successful run: the success box, auto-commit switched back on, then the
// pointer restored last.
const Lines kSucceeded{kApp + "更新成功！", "autocommit: on", "pointer: restored"};

// Each entry gets its own commit right after its create, so pr_a is committed before pr_b's drop
// is sent.
TEST_F(InstallerFixture, CommitsEachEntrysDropAndCreateWithAutoCommitOffMeanwhile) {
    package({entry("pr_MS_a.sql", "pr_a"), entry("pr_MS_b.sql", "pr_b")});
    EXPECT_EQ(install(), InstallOutcome::installed);
    EXPECT_EQ(transcript.lines(), join({kStart, installed("pr_a"), installed("pr_b"), kSucceeded}));
}

// An installer that finds auto-commit off neither switches it off nor back on; only the pointer
// lines and the success box surround the entry.
TEST_F(InstallerFixture, LeavesAutoCommitAloneWhenItFindsItOff) {
    sqlca.auto_commit = false;
    package({entry("pr_MS_a.sql", "pr_a")});
    EXPECT_EQ(install(), InstallOutcome::installed);
    EXPECT_EQ(transcript.lines(), join({{"pointer: busy"}, installed("pr_a"), {kApp + "更新成功！", "pointer: restored"}}));
}

// Were it on, each drop would take effect before its create.
TEST_F(InstallerFixture, AutoCommitThatWillNotGoOffStopsBeforeAnyEntry) {
    package({entry("pr_MS_a.sql", "pr_a")});
    // The switch-off is still recorded, then fails. No entry is sent, and auto-commit is not
    // switched back, since it never went off.
    sqlca.refuse_call("autocommit: off", "Attribute cannot be set now");
    EXPECT_EQ(install(), InstallOutcome::create_failed);
    EXPECT_EQ(transcript.lines(), (Lines{"pointer: busy", "autocommit: off", "beep",
                                         kApp + "更新失败！(错误信息：Attribute cannot be set now)", "pointer: restored"}));
}

// objects lists the objects expected to install for dbms, in package order.
struct KindCase {
    const char* label;
    const char* dbms;
    Lines objects;
};

class KindFilterTest : public InstallerFixture, public ::testing::WithParamInterface<KindCase> {};

// The expected results show how tags are matched. With MSS, pr_MS_upper and pr_MS_ANY5 install,
// while pr_ms_lower does not, so the file-name tag is compared case-sensitively. With ODBC or
// odbc, pr_ANY5 and pr_MS_ANY5 install, so the dbms name is matched regardless of case.
TEST_P(KindFilterTest, InstallsOnlyTheEntriesTaggedForTheKind) {
    sqlca.dbms = GetParam().dbms;
    package({entry("pr_MS_upper.sql", "pr_upper"), entry("pr_ms_lower.sql", "pr_lower"),
             entry("pr_ANY5.sql", "pr_any5"), entry("pr_MS_ANY5.sql", "pr_both")});
    ASSERT_EQ(install(), InstallOutcome::installed);
    Lines expected = kStart;
    // Appends each expected object's full drop, create and commit in the order the package lists
    // them.
    for (const std::string& object : GetParam().objects) expected = join({expected, installed(object)});
    expected = join({expected, kSucceeded});
    EXPECT_EQ(transcript.lines(), expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindFilterTest,
                         ::testing::Values(KindCase{"mss", "MSS", {"pr_upper", "pr_both"}},
                                           KindCase{"odbc", "ODBC", {"pr_any5", "pr_both"}},
                                           KindCase{"odbc_lower_case", "odbc", {"pr_any5", "pr_both"}}),
                         [](const auto& row) { return std::string(row.param.label); });

// An entry whose script creates no procedure ("select 1") sends nothing. It gets a syntax-error
// box naming its file, and the next entry still installs. The closing box counts one entry not
// updated and comes after a beep, and auto-commit still goes back on.
TEST_F(InstallerFixture, RejectedEntryIsReportedTheNextStillInstalledAndTheLastMessageSaysSo) {
    package({entry("MS_1.sql", "pr_1"), {"MS_2.sql", "select 1"}, entry("MS_3.sql", "pr_3")});
    EXPECT_EQ(install(), InstallOutcome::entries_rejected);
    EXPECT_EQ(transcript.lines(),
              join({kStart, installed("pr_1"), {kApp + "MS_2.sql 语法错误！"}, installed("pr_3"),
                    {"beep", kApp + "更新未全部完成：1 个存储过程或触发器没有更新，见前面的消息。", "autocommit: on",
                     "pointer: restored"}}));
}

// The last message speaks for the whole click: the entries and the
// script-directory rebuild that ran before them.
struct ClosingCase {
    const char* label;
    int rejected;  // entries the preparation refuses, of three
    // The rebuild outcome handed to install, or nullopt when no rebuild ran before.
    std::optional<RebuildOutcome> rebuild_before;
    Lines closing;  // the lines between the last entry and auto-commit going back on
};

class ClosingMessageTest : public InstallerFixture, public ::testing::WithParamInterface<ClosingCase> {};

// The first rejected entries of three are "select 1" and are refused; the rest are real
// procedures. Only the closing slice of the transcript is compared.
TEST_P(ClosingMessageTest, SaysSuccessOnlyWhenEverythingOfTheClickWentThrough) {
    std::vector<PackageEntry> entries;
    for (int i = 0; i < 3; ++i)
        entries.push_back(i < GetParam().rejected ? PackageEntry{"MS_" + std::to_string(i) + ".sql", "select 1"}
                                                  : entry("MS_" + std::to_string(i) + ".sql", "pr_" + std::to_string(i)));
    package(entries);

    install(GetParam().rebuild_before);

    const Lines lines = transcript.lines();
    ASSERT_GE(lines.size(), GetParam().closing.size() + 2);
    EXPECT_EQ(Lines(lines.end() - std::ptrdiff_t(GetParam().closing.size() + 2), lines.end() - 2), GetParam().closing);
}

// Sets only the two fields the closing message reads; the rest of RebuildOutcome keeps its
// defaults.
RebuildOutcome rebuild_with(bool directory_found, int failed_batches) {
    RebuildOutcome rebuild;
    rebuild.directory_found = directory_found;
    rebuild.failed_batches = failed_batches;
    return rebuild;
}

// The cases show the incomplete message listing rejected entries first, then failed batches, or
// instead a missing script directory.
const std::string kIncomplete = kApp + "更新未全部完成：";

INSTANTIATE_TEST_SUITE_P(
    Clicks, ClosingMessageTest,
    ::testing::Values(
        ClosingCase{"installer_alone", 0, std::nullopt, {kApp + "更新成功！"}},
        ClosingCase{"after_a_whole_rebuild", 0, rebuild_with(true, 0), {kApp + "更新成功！"}},
        ClosingCase{"two_entries_rejected", 2, std::nullopt,
                    {"beep", kIncomplete + "2 个存储过程或触发器没有更新，见前面的消息。"}},
        ClosingCase{"after_failed_batches", 0, rebuild_with(true, 3),
                    {"beep", kIncomplete + "3 个脚本批处理失败，见前面的消息。"}},
        ClosingCase{"after_a_missing_script_directory", 0, rebuild_with(false, 0),
                    {"beep", kIncomplete + "脚本目录的存储过程没有重建，见前面的消息。"}},
        ClosingCase{"rejected_entry_after_failed_batch", 1, rebuild_with(true, 1),
                    {"beep", kIncomplete + "1 个存储过程或触发器没有更新，1 个脚本批处理失败，见前面的消息。"}}),
    [](const auto& row) { return std::string(row.param.label); });

// The rollback comes before the messages: it undoes the drop, keeping the old
// pr_2, and frees it for the tills while the operator reads.
TEST_F(InstallerFixture, FailedCreateIsRolledBackThenStopsWithTwoMessagesAndOneBeep) {
    package({entry("MS_1.sql", "pr_1"), entry("MS_2.sql", "pr_2"), entry("MS_3.sql", "pr_3")});
    // The session answers exactly this create of pr_2 with an error. The expected transcript shows
    // the rollback before both boxes, and pr_3 is never sent.
    sqlca.answer_exact(prepared_create_of("pr_2"), ScriptedSession::Answer::error("Invalid column name 'x'."));
    EXPECT_EQ(install(), InstallOutcome::create_failed);
    EXPECT_EQ(transcript.lines(),
              join({kStart, installed("pr_1"), sent("pr_2"),
                    {"rollback", "msgbox [MS_2.sql] Invalid column name 'x'.", "beep",
                     kApp + "更新失败！(错误信息：Invalid column name 'x'.)", "autocommit: on", "pointer: restored"}}));
}

// A deadlock victim's transaction is rolled back by the server, which then
// refuses the rollback: the operator reads the create's text all the same.
TEST_F(InstallerFixture, RollbackRefusedAfterADeadlockIsNoFurtherFailure) {
    package({entry("MS_1.sql", "pr_1"), entry("MS_2.sql", "pr_2")});
    const std::string deadlock = "Transaction (Process ID 52) was deadlocked on lock resources with another process.";
    // The refused rollback below adds no box of its own: both boxes carry the create's error text.
    sqlca.answer_exact(prepared_create_of("pr_1"), ScriptedSession::Answer::error(deadlock, 1205));
    sqlca.refuse_call("rollback", "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.");
    EXPECT_EQ(install(), InstallOutcome::create_failed);
    EXPECT_EQ(transcript.lines(), join({kStart, sent("pr_1"),
                                        {"rollback", "msgbox [MS_1.sql] " + deadlock, "beep",
                                         kApp + "更新失败！(错误信息：" + deadlock + ")", "autocommit: on", "pointer: restored"}}));
}

TEST_F(InstallerFixture, FailedCommitIsAFailedEntry) {
    package({entry("MS_1.sql", "pr_1"), entry("MS_2.sql", "pr_2")});
    // pr_1's commit fails after its create succeeds, so the rollback and both boxes name MS_1.sql,
    // and MS_2.sql is never sent.
    sqlca.refuse_call("commit", "The transaction log for database 'pos' is full.");
    EXPECT_EQ(install(), InstallOutcome::create_failed);
    EXPECT_EQ(transcript.lines(),
              join({kStart, installed("pr_1"),
                    {"rollback", "msgbox [MS_1.sql] The transaction log for database 'pos' is full.", "beep",
                     kApp + "更新失败！(错误信息：The transaction log for database 'pos' is full.)", "autocommit: on",
                     "pointer: restored"}}));
}

// Nothing more is sent: no rollback, no switch back (which would commit the
// drop); the server rolls the open transaction back.
TEST_F(InstallerFixture, LostConnectionStopsTheInstallerAtOnceWithItsOwnMessage) {
    package({entry("MS_1.sql", "pr_1"), entry("MS_2.sql", "pr_2")});
    // The second statement sent, pr_1's create, is recorded and then fails as a lost connection.
    // No rollback and no auto-commit switch follow, only the connection box and the pointer.
    sqlca.lose_connection_at_statement(2, "Communication link failure");
    EXPECT_EQ(install(), InstallOutcome::connection_lost);
    EXPECT_EQ(transcript.lines(),
              join({kStart, sent("pr_1"),
                    {kApp + "与数据库的连接已断开，升级没有完成，请重新运行本程序。(错误信息：Communication link failure)",
                     "pointer: restored"}}));
}

// ö has no GBK form; the package was taken for missing in such a folder.
TEST_F(InstallerFixture, PackageInAFolderOutsideGbkIsFound) {
    // A u8 literal keeps the folder name's non-ASCII letter exact, whatever the narrow code page.
    const std::filesystem::path folder = run_dir.path() / u8"Jörg";
    std::filesystem::create_directory(folder);
    run_dir.write("Jörg/db.dat", write_package({entry("MS_1.sql", "pr_1")}));
    // Called directly because the package is not at the fixture's run_dir/db.dat; rebuild_before
    // keeps its default.
    EXPECT_EQ(install_package(sqlca, ops, folder / "db.dat"), InstallOutcome::installed);
    EXPECT_EQ(transcript.lines(), join({kStart, installed("pr_1"), kSucceeded}));
}

TEST_F(InstallerFixture, FailedDropIsPassedOverSilently) {
    package({entry("MS_1.sql", "pr_1")});
    // The drop's error produces no box. The create and commit still go through, and the run
    // reports success.
    sqlca.answer_exact(drop_of("pr_1"), ScriptedSession::Answer::error("Cannot drop the procedure 'pr_1'."));
    EXPECT_EQ(install(), InstallOutcome::installed);
    EXPECT_EQ(transcript.lines(), join({kStart, installed("pr_1"), kSucceeded}));
}

TEST_F(InstallerFixture, MissingPackageIsReportedAndNothingRuns) {
    // No package was written. Auto-commit is never touched and no statement is sent.
    EXPECT_EQ(install(), InstallOutcome::package_missing);
    EXPECT_EQ(transcript.lines(),
              (Lines{"pointer: busy", kApp + "数据库升级程序不全，升级操作被中断。", "pointer: restored"}));
}

// An empty package still switches auto-commit off and back on around zero entries.
TEST_F(InstallerFixture, PackageWithoutEntriesReportsSuccess) {
    package({});
    EXPECT_EQ(install(), InstallOutcome::installed);
    EXPECT_EQ(transcript.lines(), join({kStart, kSucceeded}));
}

TEST_F(InstallerFixture, DamagedPackageInstallsNothingEvenBeforeTheDamage) {
    std::string bytes = write_package({entry("MS_1.sql", "pr_1")});
    // Removing the last byte leaves three of the four end-marker bytes. The whole package is
    // refused before auto-commit is touched, so even the intact entry is not sent.
    bytes.resize(bytes.size() - 1);  // "@@@" at the end: cut short
    run_dir.write("db.dat", bytes);
    EXPECT_EQ(install(), InstallOutcome::package_damaged);
    EXPECT_EQ(transcript.lines(),
              (Lines{"pointer: busy", kApp + "db.dat 文件已损坏，升级操作被中断。", "pointer: restored"}));
}

}  // namespace
