/*
 * Tests cb_1_clicked, the upgrade click, against a ScriptedSession and a RecordingView that write
 * every statement, commit, message and pointer change into one transcript. Each test sets the
 * answers to the lock and marker queries, clicks, and compares the transcript with one assembled
 * from pieces: the lock and marker reads, the catalogue entries from a given step on, and the
 * closing that wraps the installer between auto-commit switches, commits, and releases the lock.
 * Parameterised suites cover unrecognised markers, failed marker reads and connections lost at
 * chosen statements. Derived fixtures change the answer to the lock query.
 */
#include "window/click_actions.h"

#include "added_step.h"
#include "catalogue_lines.h"
#include "map_settings.h"
#include "procpack/package_format.h"
#include "recording_view.h"
#include "runtime/codepage.h"
#include "scripted_session.h"
#include "statements.h"
#include "temp_dir.h"
#include "upgrade/step_catalogue.h"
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
    // Replaces tab, line feed and carriage return with two-character escapes. For example, a line
    // holding a, CR, LF, b becomes a\r\nb, so a statement with line ends fits on one line of a
    // checked-in file.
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
    const auto path = std::filesystem::path(TRANSCRIPT_DIR) / name;
    // Opened in binary mode so no line-end translation happens; getline then splits on line feeds
    // only.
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

// head is taken by value, so the sum is a new list and neither operand changes; this lets expected
// transcripts be written as sums of pieces.
Lines operator+(Lines head, const Lines& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// What the catalogue sends from the first entry of `step` on; the rebuild
// finds the one script of the fixture's 32k directory.
Lines catalogue_from(const std::string& step) {
    // Statements are escaped like shown_transcript, so these lines compare directly with it.
    return catalogue_lines(shipped_catalogue(), step, {.statement = [](const std::string& text) { return "exec: " + shown(text); },
                                  .after_commit = {"commit"},
                                  .rebuild = {"exec: \\nprint 'a'", "msgbox [提示] 存储过程重建成功"}});
}

// The click's opening: the lock query, the busy pointer, then the driver's own marker read.
const Lines kMarkerRead = {"select: " + kLockQuery, "pointer: busy", "select: " + kMarkerQuery};
// Sent only when the marker row is missing.
const Lines kMarkerCreated = {"exec: " + kMarkerInsert, "commit"};
// The second marker read, made by the steps before they run any entry.
const Lines kStepsStart = {"select: " + kMarkerQuery};
// The installer's lines when it installs: auto-commit off while it works, its success message,
// then auto-commit back on.
const Lines kInstalled = {"pointer: busy", "autocommit: off", "msgbox [Corvane商业管理软件] 更新成功！", "autocommit: on",
                          "pointer: restored"};

// Auto-commit goes on before the installer and off after it, then a commit, the restored pointer,
// and the lock release last. closing({}) is a run in which the installer is skipped.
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
        // Tests that depend on the package contents overwrite db.dat with write_package.
        run_dir.write("db.dat", "@@@@");
        install_dir.write("32k/a.sql", "print 'a'\r\nGO\r\n");
        // The PATH setting, converted with to_ansi, points at the directory where the rebuild
        // finds 32k/a.sql.
        settings.values["PATH"] = to_ansi(install_dir.path().string());
        w.is_runpath = run_dir.path();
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
    // The checked-in transcript holds these steps; later ones have tests of their own.
    w_db_upgrade three_steps{sqlca, view, settings, first_three_steps()};
    three_steps.is_runpath = w.is_runpath;

    const UpgradeOutcome outcome = cb_1_clicked(three_steps);

    EXPECT_TRUE(same_transcript(shown_transcript(), checked_in_transcript("full_run_from_no_marker_row.txt")));
    EXPECT_FALSE(outcome.stopped);
    ASSERT_TRUE(outcome.steps.has_value());
    EXPECT_EQ(outcome.steps->end, StepsEnd::completed);
    ASSERT_TRUE(outcome.steps->rebuild.has_value());
    EXPECT_TRUE(outcome.steps->rebuild->all_rebuilt());
    EXPECT_EQ(outcome.install, InstallOutcome::installed);
    EXPECT_FALSE(three_steps.controls().cb_1.enabled);
    // The view sees exactly one controls update, the one that disables cb_1.
    EXPECT_EQ(view.controls_changes, 1);
    EXPECT_FALSE(view.last_controls.cb_1.enabled);
}

TEST_F(UpgradeFixture, Marker20151227StartsWithTheRenumberingOfF101) {
    marker_reads("20151227");

    cb_1_clicked(w);

    EXPECT_TRUE(same_transcript(shown_transcript(),
                                kMarkerRead + kStepsStart + catalogue_from("20151227") + closing(kInstalled)));
    // Index 4 is the fifth line: the three marker-read lines and the steps' query come first, so
    // this is the first statement of step 20151227.
    EXPECT_EQ(transcript.lines()[4], "exec: update t_sys_menu set menu_id ='6701' where menu_id ='F101' ");
}

TEST_F(UpgradeFixture, TheFinalMarkerRunsTheLastStepOnEveryRun) {
    // The final marker still selects its own step, so each run repeats that step. A fresh window
    // on the same session sends the same transcript again.
    marker_reads(final_marker());
    const Lines expected = kMarkerRead + kStepsStart + catalogue_from(final_marker()) + closing(kInstalled);

    cb_1_clicked(w);
    EXPECT_TRUE(same_transcript(shown_transcript(), expected));

    // The session keeps its answers; only the recorded lines are cleared, so the second click is
    // compared on its own.
    transcript.clear();
    w_db_upgrade next_start{sqlca, view, settings};
    next_start.is_runpath = w.is_runpath;
    cb_1_clicked(next_start);
    EXPECT_TRUE(same_transcript(shown_transcript(), expected));
}

// The window's own upgrade action ends saying how the click went: the
// installer's outcome alone does not say how many entries it refused.
TEST_F(UpgradeFixture, TheWindowsUpgradeActionEndsSayingHowManyEntriesWereNotInstalled) {
    marker_reads(final_marker());
    const std::string good = "drop procedure pr_a\r\ngo\r\ncreate procedure pr_a\r\nas\r\nbegin\r\nselect 1\r\nend";
    run_dir.write("db.dat", write_package({{"pr_MS_a.sql", good}, {"pr_MS_b.sql", "select 1"}, {"pr_MS_c.sql", "select 2"}}));

    // window_click_actions().cb_1 turns the click into an ActionEnd. Of the three entries, only
    // pr_MS_a has the drop/create form; the two plain selects are not installed, so the text
    // counts 2 and failed is true.
    const ActionEnd end = window_click_actions().cb_1(w);

    EXPECT_EQ(end.text, to_ansi("升级未全部完成：2 个存储过程或触发器没有更新"));
    EXPECT_TRUE(end.failed);

    // With only the well-formed entry in the package, the same action ends with the plain
    // completion text.
    run_dir.write("db.dat", write_package({{"pr_MS_a.sql", good}}));
    w_db_upgrade next_start{sqlca, view, settings};
    next_start.is_runpath = w.is_runpath;
    EXPECT_EQ(window_click_actions().cb_1(next_start).text, to_ansi("升级完成"));
}

// The progress counts the whole run from its first statement on: the
// statements of the steps still to run and the script files, each once, in
// the order in which they run.
TEST_F(UpgradeFixture, ReportsEveryUnitOnceNumberedAcrossTheRun) {
    const std::string last = final_marker();
    marker_reads(last);
    const auto& catalogue = shipped_catalogue().entries();
    // The run's total is these statements plus one for rebuilding a.sql, the only script in the
    // fixture's 32k directory.
    const auto statements = std::count_if(catalogue.begin(), catalogue.end(), [&last](const CatalogueEntry& entry) {
        return entry.step == last && entry.kind == EntryKind::statement;
    });
    // For example, with 5 statements of is "/6 ", so the third unit's label starts with 3/6.
    std::string of = "/";
    of += std::to_string(statements + 1);
    of += ' ';
    Lines expected;
    int statement = 0;
    for (const CatalogueEntry& entry : catalogue) {
        if (entry.step != last) continue;
        // The unit number counts across both kinds of entry, while statement counts only the
        // statement entries within the step.
        const std::string number = std::to_string(expected.size() + 1);
        if (entry.kind == EntryKind::script_dir_rebuild)
            expected.push_back(number + of + "重建脚本 a.sql");
        else
            expected.push_back(number + of + "升级步骤 " + last + "：第 " + std::to_string(++statement) + "/" +
                               std::to_string(statements) + " 条语句");
    }

    cb_1_clicked(w);

    EXPECT_TRUE(same_transcript(view.units(), expected));
}

struct MarkerCase {
    const char* label;
    Answer answer;
};

class UnrecognisedMarkerTest : public UpgradeFixture, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(UnrecognisedMarkerTest, ResetsTheMarkerRunsNoStepAndStillClosesTheRun) {
    sqlca.answer_exact(kMarkerQuery, GetParam().answer);

    const UpgradeOutcome outcome = cb_1_clicked(w);

    // An unrecognised marker is reset and committed and no step runs, but the closing and the
    // installer still follow.
    const Lines reset = {"exec: " + kMarkerReset, "commit", "msgbox [提示] 数据库升级程序不全，升级操作被中断。重新升级一次"};
    EXPECT_TRUE(same_transcript(shown_transcript(), kMarkerRead + kStepsStart + reset + closing(kInstalled)));
    ASSERT_TRUE(outcome.steps.has_value());
    EXPECT_EQ(outcome.steps->end, StepsEnd::interrupted);
    EXPECT_FALSE(outcome.steps->rebuild.has_value());
    EXPECT_EQ(outcome.install, InstallOutcome::installed);
    EXPECT_FALSE(w.controls().cb_1.enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Markers, UnrecognisedMarkerTest,
    ::testing::Values(MarkerCase{"later_release", Answer::row("20201126")}, MarkerCase{"empty_text", Answer::row("")},
                      MarkerCase{"trailing_blank", Answer::row("20151227 ")},
                      MarkerCase{"hyphens", Answer::row("2015-12-27")}),
    [](const auto& row) { return std::string(row.param.label); });

const std::string kServerText = "[FreeTDS][SQL Server]Invalid object name 't_sys_system'.";
const std::string kApp = "msgbox [Corvane商业管理软件] ";

struct ReadFailureCase {
    const char* label;
    const char* marker;  // what the reads before the failing one answer
    int failing_read;    // the first or the second marker read of the click fails
    bool connection_lost;
};

class MarkerReadFailureTest : public UpgradeFixture, public ::testing::WithParamInterface<ReadFailureCase> {};

// A marker that cannot be read is not an unrecognised one: resetting it would
// make the next run replay every step.
TEST_P(MarkerReadFailureTest, StopsTheClickWithTheServersTextAndChangesNothing) {
    marker_reads(GetParam().marker);
    // Statement 1 is the lock query, so the n-th marker read is statement n+1.
    const int statement = 1 + GetParam().failing_read;  // after the lock query
    if (GetParam().connection_lost) sqlca.lose_connection_at_statement(statement, kServerText);
    else sqlca.fail_statement_number(statement, kServerText);

    const UpgradeOutcome outcome = cb_1_clicked(w);

    Lines reads = kMarkerRead;
    // kMarkerRead already holds the first read; when the second read is the failing one, the
    // steps' read is appended here.
    for (int read = 2; read <= GetParam().failing_read; ++read) reads.push_back("select: " + kMarkerQuery);
    // The lock goes back to the server unless the connection went with it.
    const Lines release = GetParam().connection_lost ? Lines{} : Lines{"exec: " + kLockRelease};
    EXPECT_TRUE(same_transcript(shown_transcript(),
                                reads +
                                    Lines{kApp + "读取数据库版本失败，升级操作被中断。(错误信息：" + kServerText + ")",
                                          "pointer: restored"} +
                                    release));
    EXPECT_TRUE(outcome.stopped);
    // The first read is the driver's, before the steps; the second theirs.
    if (GetParam().failing_read == 2) EXPECT_EQ(outcome.steps->end, StepsEnd::stopped);
    else EXPECT_FALSE(outcome.steps.has_value());
    // The installer never runs after a stopped read.
    EXPECT_FALSE(outcome.install.has_value());
    EXPECT_FALSE(w.controls().cb_1.enabled);
}

INSTANTIATE_TEST_SUITE_P(Reads, MarkerReadFailureTest,
                         ::testing::Values(ReadFailureCase{"first_read_refused", "20151227", 1, false},
                                           ReadFailureCase{"second_read_refused", "20151227", 2, false},
                                           ReadFailureCase{"connection_lost_at_the_read", "20151227", 1, true}),
                         [](const auto& row) { return std::string(row.param.label); });

// Where the connection goes: the statement it is lost at, found in what a
// click from marker 20170521 sends (two marker reads, the step with the
// fixture's one script, then the package's one entry).
struct LossCase {
    const char* label;
    const char* marker;
    std::string lost_statement;  // UTF-8, as sent
};

class LostConnectionTest : public UpgradeFixture, public ::testing::WithParamInterface<LossCase> {
protected:
    // The statement number of `text` in a click that loses nothing.
    int number_of(const std::string& text) {
        // Runs the same click on a separate session and view that share the settings and run
        // directory, then looks for the text, converted to ANSI, among the statements sent. The
        // result is 1-based to match lose_connection_at_statement.
        Transcript clean;
        ScriptedSession clean_sqlca(clean);
        clean_sqlca.answer_exact(kMarkerQuery, Answer::row(GetParam().marker));
        RecordingView clean_view(clean);
        w_db_upgrade clean_window(clean_sqlca, clean_view, settings);
        clean_window.is_runpath = w.is_runpath;
        cb_1_clicked(clean_window);
        const auto& sent = clean_sqlca.sent();
        const auto at = std::find(sent.begin(), sent.end(), to_ansi(text));
        EXPECT_NE(at, sent.end()) << text;
        return int(at - sent.begin()) + 1;
    }
};

TEST_P(LostConnectionTest, StopsAtTheLostStatementWithAMessageAndAttemptsNothingMore) {
    // The package is written before number_of, so the counting run and the real run send the same
    // statements.
    run_dir.write("db.dat", write_package({{"pr_MS_a.sql", "drop procedure pr_a\r\ngo\r\ncreate procedure pr_a\r\nas\r\nbegin\r\nselect 1\r\nend"}}));
    const int n = number_of(GetParam().lost_statement);
    // Set after number_of, which gives its own session the marker answer.
    marker_reads(GetParam().marker);
    sqlca.lose_connection_at_statement(n, "[FreeTDS][SQL Server]Write to the server failed");

    const UpgradeOutcome outcome = cb_1_clicked(w);

    // Nothing after the lost statement but the message (and the pointers
    // restored): no further statement, commit or auto-commit switch, no
    // installer and none of its messages.
    EXPECT_EQ(sqlca.statements_sent(), n);
    // Pointer lines are dropped because the pointer is restored after the message; the last two
    // remaining lines must be the lost statement and the message.
    Lines lines;
    for (const std::string& line : shown_transcript())
        if (line.rfind("pointer: ", 0) != 0) lines.push_back(line);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()),
              (Lines{shown("exec: " + GetParam().lost_statement),
                     kApp + "与数据库的连接已断开，升级没有完成，请重新运行本程序。(错误信息：[FreeTDS][SQL Server]Write to the server failed)"}));
    EXPECT_EQ(transcript.lines().back(), "pointer: restored");
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(w.controls().cb_1.enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, LostConnectionTest,
    ::testing::Values(LossCase{"marker_insert", "00000000", kMarkerInsert},
                      LossCase{"catalogue_statement", "20170521",
                               "insert into t_sys_menu values ( '6408' , '会员积分查询' , 'w_vip_query_acclist' , 'BROW' , 'S' , '' , "
                               "'111101' , '0' , '0' , '0' , '0' , NULL ) "},
                      LossCase{"script_batch", "20170521", "\nprint 'a'"},
                      LossCase{"installer_create", "20170521",
                               "create procedure pr_a\r\n with ENCRYPTION as\r\nbegin\r\nselect 1\r\nend"}),
    [](const auto& row) { return std::string(row.param.label); });

// The lock query is the click's first statement: a loss there is told like any other.
TEST_F(UpgradeFixture, ConnectionLostAtTheLockQueryStopsWithTheMessage) {
    // Only the lock query is sent, so no marker answer is needed, and no release follows because
    // the lock was never taken.
    sqlca.lose_connection_at_statement(1, "[FreeTDS][SQL Server]Write to the server failed");

    const UpgradeOutcome outcome = cb_1_clicked(w);

    EXPECT_TRUE(same_transcript(
        shown_transcript(),
        {"select: " + kLockQuery, kApp + "与数据库的连接已断开，升级没有完成，请重新运行本程序。(错误信息：[FreeTDS][SQL "
                                         "Server]Write to the server failed)"}));
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(w.controls().cb_1.enabled);
}

TEST_F(UpgradeFixture, UntickedProcedureBoxSkipsOnlyTheInstaller) {
    marker_reads("20170521");
    // With the procedure box unticked, closing({}) keeps the auto-commit switches, the commit and
    // the release, but has no installer lines.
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
    // Statement 12 is the eighth statement of step 00000000, after the four opening statements.
    // The expected transcript is the clean run's, so the failure adds no message and the later
    // statements are still sent.
    sqlca.fail_statement_number(drop_index,
                                "[FreeTDS][SQL Server]Cannot drop the index 't_sys_pos_status_history.Index_1'");

    cb_1_clicked(w);

    // sent() is 0-based, so statement n sits at index n-1.
    ASSERT_EQ(sqlca.sent()[drop_index - 1], "drop   INDEX t_sys_pos_status_history.Index_1");
    EXPECT_TRUE(same_transcript(shown_transcript(), kMarkerRead + kMarkerCreated + kStepsStart +
                                                        catalogue_from("00000000") + closing(kInstalled)));
}

struct LockHeldFixture : UpgradeFixture {
    LockHeldFixture() : UpgradeFixture(Answer::row("-1")) {}
};

TEST_F(LockHeldFixture, ALockHeldByAnotherComputerChangesNothingAndLeavesTheButtonEnabled) {
    const UpgradeOutcome outcome = cb_1_clicked(w);

    // Nothing follows the message: no pointer change and no release, because the lock belongs to
    // the other holder.
    EXPECT_EQ(transcript.lines(),
              (Lines{"select: " + kLockQuery,
                     "msgbox [Corvane商业管理软件] 另一台电脑正在升级此数据库，请等它完成后再运行本程序。"}));
    EXPECT_EQ(outcome.lock, LockOutcome::held_elsewhere);
    EXPECT_TRUE(outcome.changed_nothing);
    EXPECT_TRUE(w.controls().cb_1.enabled);
    // The controls are untouched, so cb_1 stays enabled for another try.
    EXPECT_EQ(view.controls_changes, 0);
}

struct NoLockProcedureFixture : UpgradeFixture {
    // The lock query fails with error 2812; the run goes on without the lock and reports
    // not_taken.
    NoLockProcedureFixture() : UpgradeFixture(Answer::error("Could not find stored procedure 'sp_getapplock'.", 2812)) {}
};

TEST_F(NoLockProcedureFixture, WithoutTheLockTheUpgradeGoesOnAndSaysSo) {
    marker_reads("20170521");

    const UpgradeOutcome outcome = cb_1_clicked(w);

    Lines expected = kMarkerRead + kStepsStart + catalogue_from("20170521") + closing(kInstalled);
    // The last closing line is the lock release, which is dropped here.
    expected.pop_back();  // nothing to release
    EXPECT_TRUE(same_transcript(shown_transcript(), expected));
    EXPECT_EQ(outcome.lock, LockOutcome::not_taken);
    ASSERT_FALSE(view.list_changes.empty());
    EXPECT_EQ(view.list_changes.front(), "lb_2 1: 未能锁定数据库，继续升级");
}

TEST_F(UpgradeFixture, AStepBeforeChangesThatFailsStopsTheRunUnderTheLock) {
    marker_reads("20170521");

    // The second argument returns false, standing for a step before any change that fails. Nothing
    // is sent after the lock query except the pointer switches and the release.
    const UpgradeOutcome outcome = cb_1_clicked(w, [] { return false; });

    EXPECT_EQ(transcript.lines(),
              (Lines{"select: " + kLockQuery, "pointer: busy", "pointer: restored", "exec: " + kLockRelease}));
    EXPECT_TRUE(outcome.changed_nothing);
    EXPECT_FALSE(w.controls().cb_1.enabled);
}

}  // namespace
