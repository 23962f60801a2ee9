// The run report as the seams fill it: the real click over a reporting
// session and view, the scripted session answering. What each script and
// package entry came to is read from what the run sends and shows.

#include "report/report_recorder.h"
#include "report/reporting_session.h"
#include "report/reporting_view.h"

#include "map_settings.h"
#include "procpack/package_format.h"
#include "recording_view.h"
#include "runtime/codepage.h"
#include "scripted_session.h"
#include "statements.h"
#include "temp_dir.h"
#include "upgrade/dry_session.h"
#include "upgrade/step_catalogue.h"
#include "window/click_actions.h"
#include "window/w_db_upgrade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Answer = ScriptedSession::Answer;
using Kind = StatementRecord::Kind;
using Outcome = StatementRecord::Outcome;
using statements::kMarkerQuery;

// A database on the last step runs only that step.
const std::string kLastStep(shipped_catalogue().final_marker());

// Builds a two-batch entry body with CRLF line ends: a drop, a go line, then a create procedure
// whose text starts with "create procedure " and the name, which is the prefix the fixture's pr_c
// answer matches.
std::string script_of(const std::string& object) {
    return "drop procedure " + object + "\r\ngo\r\ncreate procedure " + object + "\r\nas\r\nbegin\r\nselect 1\r\nend";
}

// The server's error for a.sql's second batch, kept here in UTF-8. The answer sends it through
// to_ansi, so the report must convert it back.
const std::string kMissingTable = "对象名 't_x' 无效。";

// Wires one run: a scripted server, a view that records what is shown, settings pointing at an
// installed directory with two scripts, and a run directory holding db.dat.
struct ReportFixture : ::testing::Test {
    Transcript transcript;
    ScriptedSession scripted{transcript};
    RecordingView shown{transcript};
    MapSettings settings;
    TempDir run_dir;
    TempDir install_dir;
    RunReport report;
    // Declared after report and run_dir because members are built in declaration order, so both
    // exist when the recorder takes them.
    ReportRecorder recorder{report, run_dir.path() / "db.dat"};

    ReportFixture() {
        // Two scripts of the installed directory; the second batch of a.sql fails.
        install_dir.write("32k/a.sql", "print 'a'\r\nGO\r\nselect * from t_x\r\nGO\r\n");
        install_dir.write("32k/b.sql", "print 'b'\r\nGO\r\n");
        // The install path goes into the settings in the ANSI codepage.
        settings.values["PATH"] = to_ansi(install_dir.path().string());
        // Five entries. pr_ANY5_x.sql never shows among the reported entries, and pr_MS_bad.sql
        // has no procedure shape and is rejected. pr_MS_c.sql's create is refused, which stops the
        // run before pr_MS_d.sql.
        run_dir.write("db.dat", write_package({{"pr_MS_a.sql", script_of("pr_a")},
                                               {"pr_ANY5_x.sql", script_of("pr_x")},
                                               {"pr_MS_bad.sql", "select 1"},
                                               {"pr_MS_c.sql", script_of("pr_c")},
                                               {"pr_MS_d.sql", script_of("pr_d")}}));
        scripted.dbms = "MSS";
        scripted.answer_exact(kMarkerQuery, Answer::row(kLastStep));
        // The lock query answers the row "0", and the run goes on to read the marker.
        scripted.answer_exact(statements::kLockQuery, Answer::row("0"));
        // The prefix starts with a newline because the batch sent after a GO line keeps the line
        // break that followed it. Error 208 carries the missing-object text.
        scripted.answer_prefix("\nselect * from t_x", Answer::error(to_ansi(kMissingTable), 208));
        // Error 2714 fails pr_MS_c.sql's create, which is then rolled back.
        scripted.answer_prefix("create procedure pr_c", Answer::error("There is already an object named 'pr_c'.", 2714));
    }

    void click(Session& sqlca, bool sends_changes) { click(sqlca, sends_changes, recorder); }

    // Builds a fresh window over reporting wrappers for each click. sends_changes is false only
    // for the dry run, whose statements are recorded as not sent.
    void click(Session& sqlca, bool sends_changes, ReportRecorder& with) {
        ReportingSession reporting(sqlca, with, sends_changes);
        ReportingView view(shown, with);
        w_db_upgrade w(reporting, view, settings);
        w.is_runpath = run_dir.path();
        // The report is read right after this returns, so the whole upgrade must have run by then.
        cb_1_clicked(w);
    }
};

TEST_F(ReportFixture, ScriptsAndEntriesComeOutOfWhatTheRunSendsAndShows) {
    click(scripted, /*sends_changes=*/true);

    // a.sql's second batch fails and b.sql has no failed batch. Batches are counted from 1.
    ASSERT_EQ(report.scripts.size(), 2u);
    EXPECT_EQ(report.scripts[0].name, "a.sql");
    ASSERT_EQ(report.scripts[0].failed_batches.size(), 1u);
    EXPECT_EQ(report.scripts[0].failed_batches[0].batch, 2);
    EXPECT_EQ(report.scripts[0].failed_batches[0].error, kMissingTable);
    EXPECT_EQ(report.scripts[1].name, "b.sql");
    EXPECT_TRUE(report.scripts[1].failed_batches.empty());

    ASSERT_EQ(report.entries.size(), 3u);  // pr_MS_d.sql is never reached
    EXPECT_EQ(report.entries[0].name, "pr_MS_a.sql");
    EXPECT_EQ(report.entries[0].outcome, EntryRecord::Outcome::installed);
    EXPECT_EQ(report.entries[1].name, "pr_MS_bad.sql");
    // The rejected entry does not stop the run, which goes on to pr_MS_c.sql.
    EXPECT_EQ(report.entries[1].outcome, EntryRecord::Outcome::rejected);
    EXPECT_EQ(report.entries[2].name, "pr_MS_c.sql");
    EXPECT_EQ(report.entries[2].outcome, EntryRecord::Outcome::failed);
    EXPECT_EQ(report.entries[2].error, "There is already an object named 'pr_c'.");

    EXPECT_EQ(report.marker_before, kLastStep);
    // Messages are matched by title and text anywhere in the list, so their order is not tested.
    const auto has_message = [&](const std::string& title, const std::string& text) {
        return std::any_of(report.messages.begin(), report.messages.end(),
                           [&](const MessageRecord& m) { return m.title == title && m.text == text; });
    };
    // The summary counts a.sql's single failed batch.
    EXPECT_TRUE(has_message("提示", "存储过程重建完成，1 个批处理失败"));
    EXPECT_TRUE(has_message("Corvane商业管理软件", "pr_MS_bad.sql 语法错误！"));
    EXPECT_TRUE(has_message("pr_MS_c.sql", "There is already an object named 'pr_c'."));
}

TEST_F(ReportFixture, EveryCallIsAStatementWithItsOutcome) {
    click(scripted, /*sends_changes=*/true);

    const auto& s = report.statements;
    ASSERT_GE(s.size(), 4u);
    // The lock query comes first and the marker query second, each with the row it returned.
    EXPECT_EQ(s[0].kind, Kind::query);
    EXPECT_EQ(s[0].text, statements::kLockQuery);
    EXPECT_EQ(s[0].row, "0");
    EXPECT_EQ(s[1].text, kMarkerQuery);
    EXPECT_EQ(s[1].row, kLastStep);
    // The first failure found is a.sql's batch, so the scripts' statements come before pr_c's
    // create.
    const auto failed = std::find_if(s.begin(), s.end(), [](const StatementRecord& r) { return r.outcome == Outcome::failed; });
    ASSERT_NE(failed, s.end());
    EXPECT_EQ(failed->text, "\nselect * from t_x");
    EXPECT_EQ(failed->error, kMissingTable);
    // The failed create is rolled back at once.
    const auto create_c = std::find_if(s.begin(), s.end(), [](const StatementRecord& r) {
        return r.text.starts_with("create procedure pr_c");
    });
    ASSERT_NE(create_c, s.end());
    // Guards the read of the statement after the create.
    ASSERT_NE(create_c + 1, s.end());
    EXPECT_EQ((create_c + 1)->kind, Kind::rollback);
    EXPECT_EQ((create_c + 1)->outcome, Outcome::ok);
    // The run ends with autocommit_off, then commit, then the lock release, in that order.
    EXPECT_EQ(s.back().text, statements::kLockRelease);
    EXPECT_EQ(s[s.size() - 2].kind, Kind::commit);
    EXPECT_EQ(s[s.size() - 3].kind, Kind::autocommit_off);
}

// The installer rolls the entry back and stops.
TEST_F(ReportFixture, AnEntryWhoseCommitFailsIsFailedWithTheCommitsText) {
    // Every commit fails with this text, so the very first entry's install fails.
    scripted.refuse_call("commit", "The transaction log for database 'pos' is full.");

    click(scripted, /*sends_changes=*/true);

    // Only pr_MS_a.sql is recorded, because the refused commit ended the run before pr_MS_bad.sql.
    ASSERT_EQ(report.entries.size(), 1u);
    EXPECT_EQ(report.entries[0].name, "pr_MS_a.sql");
    EXPECT_EQ(report.entries[0].outcome, EntryRecord::Outcome::failed);
    EXPECT_EQ(report.entries[0].error, "The transaction log for database 'pos' is full.");
}

// A run that writes no report keeps no statement texts, which add up to the
// size of the package; what each entry came to is still told.
TEST_F(ReportFixture, WithoutStatementsKeptEntriesAndScriptsAreStillTold) {
    RunReport lean;
    // With keep_statements false the recorder drops statement texts but still fills the marker,
    // the entries and the scripts.
    ReportRecorder lean_recorder(lean, run_dir.path() / "db.dat", /*keep_statements=*/false);

    click(scripted, /*sends_changes=*/true, lean_recorder);

    EXPECT_TRUE(lean.statements.empty());
    // This literal is the same final marker that kLastStep holds.
    EXPECT_EQ(lean.marker_before, "20170521");
    ASSERT_EQ(lean.entries.size(), 3u);
    EXPECT_EQ(lean.entries[2].outcome, EntryRecord::Outcome::failed);
    EXPECT_EQ(lean.scripts.size(), 2u);
}

TEST_F(ReportFixture, TheDryRunListsWhatWouldBeSentAsNotSent) {
    // DrySession wraps the scripted session with a no-op callback over the shipped catalogue. Only
    // the marker query is recorded as ok.
    DrySession dry(scripted, [](const std::string&) {}, shipped_catalogue());

    click(dry, /*sends_changes=*/false);

    EXPECT_EQ(report.marker_before, kLastStep);
    for (const StatementRecord& r : report.statements) {
        if (r.kind == Kind::query && r.text == kMarkerQuery) EXPECT_EQ(r.outcome, Outcome::ok);
        else EXPECT_EQ(r.outcome, Outcome::not_sent) << r.text;
    }
    ASSERT_EQ(report.entries.size(), 4u);  // nothing fails when nothing is sent
    // pr_MS_bad.sql is rejected by its shape whether or not anything is sent.
    EXPECT_EQ(report.entries[1].outcome, EntryRecord::Outcome::rejected);
    // pr_MS_d.sql is listed here because pr_MS_c.sql's create is never sent and so never fails.
    for (std::size_t i : {0u, 2u, 3u}) EXPECT_EQ(report.entries[i].outcome, EntryRecord::Outcome::not_sent);
}

// Needs no fixture: a bare recorder behind a reporting session, driven by one execute call.
TEST(ReportRecorder, BytesThatGbkCannotMapBecomeReplacementCharacters) {
    Transcript transcript;
    ScriptedSession scripted(transcript);
    RunReport report;
    ReportRecorder recorder(report, "db.dat");
    ReportingSession reporting(scripted, recorder, /*sends_changes=*/true);
    // The error text is ANSI bytes followed by a 0xFF byte that GBK maps to no character.
    scripted.answer_prefix("print", Answer::error(to_ansi("无效") + "\xFF"));

    reporting.execute("print '\xFF" + to_ansi("会员") + "'");

    ASSERT_EQ(report.statements.size(), 1u);
    // The sent text and the error are both converted to UTF-8. Each unmappable byte becomes the
    // replacement character and the rest converts normally.
    EXPECT_EQ(report.statements[0].text, "print '\xEF\xBF\xBD会员'");
    EXPECT_EQ(report.statements[0].error, "无效\xEF\xBF\xBD");
}

}  // namespace
