#include "window/click_actions.h"

#include "catalogue_lines.h"
#include "map_settings.h"
#include "recording_view.h"
#include "runtime/codepage.h"
#include "scripted_session.h"
#include "statements.h"
#include "temp_dir.h"
#include "window/w_db_upgrade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using Answer = ScriptedSession::Answer;

using statements::kLockQuery;
using statements::kLockRelease;
using statements::kMarkerInsert;
using statements::kMarkerQuery;
using statements::kMarkerReset;

// Control characters as the checked-in transcripts write them.
std::string shown(const std::string& line) {
    std::string out;
    for (const char c : line) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

Lines checked_in_transcript(const std::string& name) {
    const auto path = std::filesystem::path(__FILE__).parent_path() / "transcripts" / name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << path;
    Lines lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Points at the first line that differs rather than printing two long transcripts.
::testing::AssertionResult same_transcript(const Lines& actual, const Lines& expected) {
    const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    if (a == actual.end() && e == expected.end()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "first difference at line " << (a - actual.begin()) + 1
                                         << "\n  actual:   " << (a == actual.end() ? "<end>" : *a)
                                         << "\n  expected: " << (e == expected.end() ? "<end>" : *e);
}

Lines operator+(Lines head, const Lines& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// What the catalogue sends from the first entry of `step` on; the rebuild
// finds the one script of the fixture's 32k directory.
Lines catalogue_from(const std::string& step) {
    return catalogue_lines(step, {.statement = [](const std::string& text) { return "exec: " + shown(text); },
                                  .after_commit = {"commit"},
                                  .rebuild = {"exec: \\nprint 'a'", "msgbox [提示] 存储过程重建成功"}});
}

const Lines kMarkerRead = {"select: " + kLockQuery, "pointer: busy", "select: " + kMarkerQuery};
const Lines kMarkerCreated = {"exec: " + kMarkerInsert, "commit"};
const Lines kStepsStart = {"select: " + kMarkerQuery};
const Lines kInstalled = {"pointer: busy", "msgbox [Corvane商业管理软件] 更新成功！", "pointer: restored"};

Lines closing(const Lines& install) {
    return Lines{"autocommit: on"} + install + Lines{"autocommit: off", "commit", "pointer: restored", "exec: " + kLockRelease};
}

struct UpgradeFixture : ::testing::Test {
    Transcript transcript;
    ScriptedSession sqlca{transcript};
    RecordingView view{transcript};
    MapSettings settings;
    TempDir run_dir;
    TempDir install_dir;
    w_db_upgrade w{sqlca, view, settings};

    // The lock is granted unless a fixture below says otherwise.
    explicit UpgradeFixture(const Answer& lock_answer = Answer::row("0")) {
        sqlca.answer_exact(kLockQuery, lock_answer);
        run_dir.write("db.dat", "@@@@");
        install_dir.write("32k/a.sql", "print 'a'\r\nGO\r\n");
        settings.values["PATH"] = to_ansi(install_dir.path().string());
        w.is_runpath = run_dir.ansi();
    }

    void marker_reads(const std::string& value) { sqlca.answer_exact(kMarkerQuery, Answer::row(value)); }

    Lines shown_transcript() const {
        Lines lines;
        for (const std::string& line : transcript.lines()) lines.push_back(shown(line));
        return lines;
    }
};

TEST_F(UpgradeFixture, WithoutAMarkerRowCreatesItAndRunsAllThreeSteps) {
    marker_reads("00000000");  // what the query answers when the row is missing

    const UpgradeOutcome outcome = cb_1_clicked(w);

    EXPECT_TRUE(same_transcript(shown_transcript(), checked_in_transcript("full_run_from_no_marker_row.txt")));
    EXPECT_EQ(outcome.steps, StepsOutcome::completed);
    EXPECT_EQ(outcome.install, InstallOutcome::installed);
    EXPECT_FALSE(w.controls().cb_1.enabled);
    EXPECT_EQ(view.controls_changes, 1);
    EXPECT_FALSE(view.last_controls.cb_1.enabled);
}

TEST_F(UpgradeFixture, Marker20151227StartsWithTheRenumberingOfF101) {
    marker_reads("20151227");

    cb_1_clicked(w);

    EXPECT_TRUE(same_transcript(shown_transcript(),
                                kMarkerRead + kStepsStart + catalogue_from("20151227") + closing(kInstalled)));
    EXPECT_EQ(transcript.lines()[4], "exec: update t_sys_menu set menu_id ='6701' where menu_id ='F101' ");
}

TEST_F(UpgradeFixture, Marker20170521RunsTheLastStepOnEveryRun) {
    marker_reads("20170521");
    const Lines expected = kMarkerRead + kStepsStart + catalogue_from("20170521") + closing(kInstalled);

    cb_1_clicked(w);
    EXPECT_TRUE(same_transcript(shown_transcript(), expected));

    transcript.clear();
    w_db_upgrade next_start{sqlca, view, settings};
    next_start.is_runpath = w.is_runpath;
    cb_1_clicked(next_start);
    EXPECT_TRUE(same_transcript(shown_transcript(), expected));
}

struct MarkerCase {
    const char* label;
    Answer answer;
};

class UnrecognisedMarkerTest : public UpgradeFixture, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(UnrecognisedMarkerTest, ResetsTheMarkerRunsNoStepAndStillClosesTheRun) {
    sqlca.answer_exact(kMarkerQuery, GetParam().answer);

    const UpgradeOutcome outcome = cb_1_clicked(w);

    const Lines reset = {"exec: " + kMarkerReset, "commit", "msgbox [提示] 数据库升级程序不全，升级操作被中断。重新升级一次"};
    EXPECT_TRUE(same_transcript(shown_transcript(), kMarkerRead + kStepsStart + reset + closing(kInstalled)));
    EXPECT_EQ(outcome.steps, StepsOutcome::interrupted);
    EXPECT_EQ(outcome.install, InstallOutcome::installed);
    EXPECT_FALSE(w.controls().cb_1.enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Markers, UnrecognisedMarkerTest,
    ::testing::Values(MarkerCase{"later_release", Answer::row("20201126")}, MarkerCase{"empty_text", Answer::row("")},
                      MarkerCase{"query_fails",
                                 Answer::error("[FreeTDS][SQL Server]Invalid object name 't_sys_system'.")},
                      MarkerCase{"trailing_blank", Answer::row("20151227 ")},
                      MarkerCase{"hyphens", Answer::row("2015-12-27")}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(UpgradeFixture, UntickedProcedureBoxSkipsOnlyTheInstaller) {
    marker_reads("20170521");
    w.change_controls([](Controls& controls) { controls.cbx_proc_checked = false; });

    const UpgradeOutcome outcome = cb_1_clicked(w);

    EXPECT_TRUE(
        same_transcript(shown_transcript(), kMarkerRead + kStepsStart + catalogue_from("20170521") + closing({})));
    EXPECT_FALSE(outcome.install.has_value());
}

TEST_F(UpgradeFixture, FailedStatementMidStepIsPassedOverAndTheMarkerStillAdvances) {
    marker_reads("00000000");
    // Statements are counted from the lock: lock, query, insert, query, then the step.
    const int drop_index = 4 + 8;
    sqlca.fail_statement_number(drop_index,
                                "[FreeTDS][SQL Server]Cannot drop the index 't_sys_pos_status_history.Index_1'");

    cb_1_clicked(w);

    ASSERT_EQ(sqlca.sent()[drop_index - 1], "drop   INDEX t_sys_pos_status_history.Index_1");
    EXPECT_TRUE(same_transcript(shown_transcript(), kMarkerRead + kMarkerCreated + kStepsStart +
                                                        catalogue_from("00000000") + closing(kInstalled)));
}

struct LockHeldFixture : UpgradeFixture {
    LockHeldFixture() : UpgradeFixture(Answer::row("-1")) {}
};

TEST_F(LockHeldFixture, ALockHeldByAnotherComputerChangesNothingAndLeavesTheButtonEnabled) {
    const UpgradeOutcome outcome = cb_1_clicked(w);

    EXPECT_EQ(transcript.lines(),
              (Lines{"select: " + kLockQuery,
                     "msgbox [Corvane商业管理软件] 另一台电脑正在升级此数据库，请等它完成后再运行本程序。"}));
    EXPECT_EQ(outcome.lock, LockOutcome::held_elsewhere);
    EXPECT_TRUE(outcome.changed_nothing);
    EXPECT_TRUE(w.controls().cb_1.enabled);
    EXPECT_EQ(view.controls_changes, 0);
}

struct NoLockProcedureFixture : UpgradeFixture {
    NoLockProcedureFixture() : UpgradeFixture(Answer::error("Could not find stored procedure 'sp_getapplock'.", 2812)) {}
};

TEST_F(NoLockProcedureFixture, WithoutTheLockTheUpgradeGoesOnAndSaysSo) {
    marker_reads("20170521");

    const UpgradeOutcome outcome = cb_1_clicked(w);

    Lines expected = kMarkerRead + kStepsStart + catalogue_from("20170521") + closing(kInstalled);
    expected.pop_back();  // nothing to release
    EXPECT_TRUE(same_transcript(shown_transcript(), expected));
    EXPECT_EQ(outcome.lock, LockOutcome::not_taken);
    ASSERT_FALSE(view.list_changes.empty());
    EXPECT_EQ(view.list_changes.front(), "lb_2 1: 未能锁定数据库，继续升级");
}

TEST_F(UpgradeFixture, AStepBeforeChangesThatFailsStopsTheRunUnderTheLock) {
    marker_reads("20170521");

    const UpgradeOutcome outcome = cb_1_clicked(w, [] { return false; });

    EXPECT_EQ(transcript.lines(),
              (Lines{"select: " + kLockQuery, "pointer: busy", "pointer: restored", "exec: " + kLockRelease}));
    EXPECT_TRUE(outcome.changed_nothing);
    EXPECT_FALSE(w.controls().cb_1.enabled);
}

}  // namespace
