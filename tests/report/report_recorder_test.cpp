// The run report as the seams fill it: the real click over a reporting
// session and view, the scripted session answering. What each script and
// package entry came to is read from what the run sends and shows.

#include "report/report_recorder.h"
#include "report/reporting_session.h"
#include "report/reporting_view.h"

#include "catalogue_lines.h"
#include "map_settings.h"
#include "procpack/create_text.h"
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
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Answer = ScriptedSession::Answer;
using Kind = StatementRecord::Kind;
using Outcome = StatementRecord::Outcome;
using statements::kMarkerQuery;

// A database on the last step runs only that step.
const std::string kLastStep(shipped_catalogue().final_marker());

std::string script_of(const std::string& object) {
    return "drop procedure " + object + "\r\ngo\r\ncreate procedure " + object + "\r\nas\r\nbegin\r\nselect 1\r\nend";
}

const std::string kMissingTable = "对象名 't_x' 无效。";

struct ReportFixture : ::testing::Test {
    Transcript transcript;
    ScriptedSession scripted{transcript};
    RecordingView shown{transcript};
    MapSettings settings;
    TempDir run_dir;
    TempDir install_dir;
    RunReport report;
    ReportRecorder recorder{report, run_dir.path() / "db.dat", shipped_catalogue()};

    ReportFixture() {
        // Two scripts of the installed directory; the second batch of a.sql fails.
        install_dir.write("32k/a.sql", "print 'a'\r\nGO\r\nselect * from t_x\r\nGO\r\n");
        install_dir.write("32k/b.sql", "print 'b'\r\nGO\r\n");
        settings.values["PATH"] = to_ansi(install_dir.path().string());
        run_dir.write("db.dat", write_package({{"pr_MS_a.sql", script_of("pr_a")},
                                               {"pr_ANY5_x.sql", script_of("pr_x")},
                                               {"pr_MS_bad.sql", "select 1"},
                                               {"pr_MS_c.sql", script_of("pr_c")},
                                               {"pr_MS_d.sql", script_of("pr_d")}}));
        scripted.dbms = "MSS";
        scripted.answer_exact(kMarkerQuery, Answer::row(kLastStep));
        scripted.answer_exact(statements::kLockQuery, Answer::row("0"));
        scripted.answer_prefix("\nselect * from t_x", Answer::error(to_ansi(kMissingTable), 208));
        scripted.answer_prefix("create procedure pr_c",
                               Answer::error("There is already an object named 'pr_c'.", 2714));
    }

    void click(Session& sqlca, bool sends_changes) { click(sqlca, sends_changes, recorder); }

    void click(Session& sqlca, bool sends_changes, ReportRecorder& with) {
        ReportingSession reporting(sqlca, with, sends_changes);
        ReportingView view(shown, with);
        w_db_upgrade w(reporting, view, settings);
        w.is_runpath = run_dir.path();
        cb_1_clicked(w);
    }
};

TEST_F(ReportFixture, OnlyWhatFailedIsKeptAndEverythingIsCounted) {
    click(scripted, /*sends_changes=*/true);

    ASSERT_EQ(report.scripts.size(), 1u);
    EXPECT_EQ(report.scripts[0].name, "a.sql");
    ASSERT_EQ(report.scripts[0].failed_batches.size(), 1u);
    EXPECT_EQ(report.scripts[0].failed_batches[0].batch, 2);
    EXPECT_EQ(report.scripts[0].failed_batches[0].error, kMissingTable);
    EXPECT_EQ(report.counts.scripts, 2);
    EXPECT_EQ(report.counts.script_statements.ok, 2);
    EXPECT_EQ(report.counts.script_statements.failed, 1);

    // pr_MS_d.sql is never reached: the installer stops at the failed entry.
    ASSERT_EQ(report.entries.size(), 2u);
    EXPECT_EQ(report.entries[0].name, "pr_MS_bad.sql");
    EXPECT_EQ(report.entries[0].outcome, EntryRecord::Outcome::rejected);
    EXPECT_EQ(report.entries[0].error, describe(CreateTextOutcome::no_create));
    EXPECT_EQ(report.entries[1].name, "pr_MS_c.sql");
    EXPECT_EQ(report.entries[1].outcome, EntryRecord::Outcome::failed);
    EXPECT_EQ(report.entries[1].error, "There is already an object named 'pr_c'.");
    EXPECT_EQ(report.counts.entries.installed, 1);
    EXPECT_EQ(report.counts.entries.rejected, 1);
    EXPECT_EQ(report.counts.entries.failed, 1);
    ASSERT_TRUE(report.package);
    EXPECT_EQ(report.package->entries_for_server, 4);
    EXPECT_EQ(report.package->size, std::filesystem::file_size(run_dir.path() / "db.dat"));

    // The last step's statements, counted under its key.
    ASSERT_EQ(report.counts.catalogue.size(), 1u);
    EXPECT_EQ(report.counts.catalogue[0].step, kLastStep);
    EXPECT_EQ(report.counts.catalogue[0].statements.ok, last_step_statements().count);
    EXPECT_EQ(report.marker_before, kLastStep);
}

TEST_F(ReportFixture, EachFailureIsKeptWholeAtItsPlace) {
    click(scripted, /*sends_changes=*/true);

    ASSERT_EQ(report.failures.size(), 2u);
    const FailedStatement& batch = report.failures[0];
    EXPECT_EQ(batch.phase, Phase::scripts);
    EXPECT_EQ(batch.place.script, "a.sql");
    EXPECT_EQ(batch.place.batch, 2);
    EXPECT_EQ(batch.statement.text, "\nselect * from t_x");
    EXPECT_EQ(batch.statement.error, kMissingTable);
    const FailedStatement& create = report.failures[1];
    EXPECT_EQ(create.phase, Phase::entries);
    EXPECT_EQ(create.place.entry, "pr_MS_c.sql");
    EXPECT_EQ(create.place.part, "create");
    EXPECT_TRUE(create.statement.text.starts_with("create procedure pr_c")) << create.statement.text;
}

TEST_F(ReportFixture, AFailedCatalogueStatementIsPlacedByStepAndNumber) {
    const LastStepStatements last = last_step_statements();
    scripted.answer_exact(last.first, Answer::error("无效", 1));

    click(scripted, /*sends_changes=*/true);

    ASSERT_FALSE(report.failures.empty());
    const FailedStatement& first = report.failures[0];
    EXPECT_EQ(first.phase, Phase::catalogue);
    EXPECT_EQ(first.place.step, kLastStep);
    EXPECT_EQ(first.place.statement, 1);
    EXPECT_EQ(first.statement.text, from_ansi(last.first));
    EXPECT_EQ(report.counts.catalogue[0].statements.failed, 1);
}

// The installer rolls the entry back and stops.
TEST_F(ReportFixture, AnEntryWhoseCommitFailsIsFailedWithTheCommitsText) {
    scripted.refuse_call("commit", "The transaction log for database 'pos' is full.");

    click(scripted, /*sends_changes=*/true);

    ASSERT_EQ(report.entries.size(), 1u);
    EXPECT_EQ(report.entries[0].name, "pr_MS_a.sql");
    EXPECT_EQ(report.entries[0].outcome, EntryRecord::Outcome::failed);
    EXPECT_EQ(report.entries[0].error, "The transaction log for database 'pos' is full.");
    EXPECT_EQ(report.counts.entries.installed, 0);
    EXPECT_EQ(report.counts.entries.failed, 1);
}

TEST_F(ReportFixture, TheDryRunCountsWhatWouldBeSentAsNotSent) {
    DrySession dry(
        scripted, [](const std::string&) {}, shipped_catalogue());

    click(dry, /*sends_changes=*/false);

    EXPECT_EQ(report.marker_before, kLastStep);
    EXPECT_TRUE(report.failures.empty());
    EXPECT_EQ(report.counts.catalogue.at(0).statements.not_sent, last_step_statements().count);
    EXPECT_EQ(report.counts.catalogue.at(0).statements.ok, 0);
    // Nothing fails when nothing is sent.
    EXPECT_EQ(report.counts.entries.not_sent, 3);
    EXPECT_EQ(report.counts.entries.rejected, 1);
    // Only the rejected entry is told in full: the others are counted.
    ASSERT_EQ(report.entries.size(), 1u);
    EXPECT_EQ(report.entries[0].name, "pr_MS_bad.sql");
    EXPECT_EQ(report.entries[0].outcome, EntryRecord::Outcome::rejected);
}

TEST(ReportRecorder, BytesThatGbkCannotMapBecomeReplacementCharacters) {
    Transcript transcript;
    ScriptedSession scripted(transcript);
    RunReport report;
    ReportRecorder recorder(report, "db.dat", shipped_catalogue());
    ReportingSession reporting(scripted, recorder, /*sends_changes=*/true);
    scripted.answer_prefix("print", Answer::error(to_ansi("无效") + "\xFF"));

    reporting.execute("print '\xFF" + to_ansi("会员") + "'");

    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].statement.text, "print '\xEF\xBF\xBD会员'");
    EXPECT_EQ(report.failures[0].statement.error, "无效\xEF\xBF\xBD");
}

}  // namespace
