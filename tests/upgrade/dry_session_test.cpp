// The dry run's session over the scripted session: what reaches the wrapped
// session, and what it prints.

#include "upgrade/dry_session.h"

#include "runtime/codepage.h"
#include "scripted_session.h"
#include "statements.h"
#include "upgrade/step_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using Answer = ScriptedSession::Answer;
using statements::kMarkerQuery;

// The wrapped session records what reaches it in the transcript, while the dry session's output,
// converted from ANSI, collects in printed.
struct DrySessionFixture : ::testing::Test {
    Transcript transcript;
    ScriptedSession connected{transcript};
    Lines printed;
    DrySession dry{connected, [this](const std::string& line) { printed.push_back(from_ansi(line)); },
                   shipped_catalogue()};
};

TEST_F(DrySessionFixture, SendsOnlyReadOnlyQueriesAndPrintsEveryOtherCallInstead) {
    connected.answer_exact("select name from t", Answer::row(to_ansi("会员")));
    connected.answer_exact("select next value", Answer::row("7"));
    std::string read = "kept";
    std::string taken = "kept";

    dry.set_auto_commit(false);
    dry.execute("update t set a =\t1\r\nwhere b = 2");
    dry.commit();
    dry.rollback();
    dry.select_read_only("select name from t", read);
    dry.select_one("select next value", taken);

    // Only select_read_only reaches the wrapped session; select_one is printed as not sent, leaves
    // its output as it was and sets sql_code to 100, and tabs and line breaks print as \t, \r and
    // \n.
    EXPECT_EQ(transcript.lines(), Lines{"select: select name from t"});
    EXPECT_EQ(read, to_ansi("会员"));
    EXPECT_EQ(taken, "kept");
    EXPECT_EQ(dry.sql_code, 100);
    EXPECT_FALSE(dry.auto_commit);
    EXPECT_EQ(printed, (Lines{"autocommit: off", "exec: update t set a =\\t1\\r\\nwhere b = 2", "commit", "rollback",
                              "select: select name from t", "row: \"会员\"", "select, not sent: select next value"}));
}

// A failed read leaves a nonzero sql_code, but the next printed statement sets sql_code back to 0
// and clears the error text.
TEST_F(DrySessionFixture, StatementsSucceedAfterAFailedRead) {
    connected.answer_exact("select x", Answer::error("Invalid column name 'x'."));
    std::string value;

    dry.select_read_only("select x", value);
    EXPECT_NE(dry.sql_code, 0);
    dry.execute("drop procedure p");

    EXPECT_EQ(dry.sql_code, 0);
    EXPECT_EQ(dry.sql_error_text, "");
    EXPECT_EQ(printed, (Lines{"select: select x", "failed: Invalid column name 'x'.", "exec: drop procedure p"}));
}

struct MarkerCase {
    const char* label;
    Answer answer;
    Lines printed;
};

// Reuses the fixture so that each case prints through the same dry session.
class MarkerReadTest : public DrySessionFixture, public ::testing::WithParamInterface<MarkerCase> {};

// A successful marker read prints the marker and its entry step in place of the select and row
// lines; a failed one prints the select and the server's text, and no step.
TEST_P(MarkerReadTest, NamesTheMarkerAndTheStepItEntersAt) {
    connected.answer_exact(kMarkerQuery, GetParam().answer);
    std::string marker;

    dry.select_read_only(kMarkerQuery, marker);

    EXPECT_EQ(printed, GetParam().printed);
    EXPECT_EQ(transcript.lines(), Lines{"select: " + kMarkerQuery});
}

// A marker that is no step's key, such as one from a later release than the catalogue knows, gets
// this line.
const char* const kNoStep = "entry step: none; the marker names no step, so the upgrade resets it and stops";

// 00000000 and a historical key each name themselves as the entry step.
INSTANTIATE_TEST_SUITE_P(
    Markers, MarkerReadTest,
    ::testing::Values(MarkerCase{"nothing_applied", Answer::row("00000000"),
                                 {"marker: \"00000000\"", "entry step: 00000000"}},
                      MarkerCase{"historical_step", Answer::row("20151227"),
                                 {"marker: \"20151227\"", "entry step: 20151227"}},
                      MarkerCase{"later_release", Answer::row("20201126"), {"marker: \"20201126\"", kNoStep}},
                      // The click stops at a marker it cannot read; it names no step.
                      MarkerCase{"query_fails", Answer::error("Invalid object name 't_sys_system'."),
                                 {"select: " + kMarkerQuery, "failed: Invalid object name 't_sys_system'."}}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
