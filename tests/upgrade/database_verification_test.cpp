// A verification under the shared lock: what goes out for each answer to the
// lock query.

#include "upgrade/database_verification.h"

#include "scripted_session.h"
#include "statements.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using Answer = ScriptedSession::Answer;
using statements::kVerifyLockQuery;

// An answer to the lock query, the lock outcome it must give, and whether the two schema checks
// must then go out.
struct LockCase {
    const char* label;
    std::optional<Answer> answer;  // none: no rule, so no row
    LockOutcome outcome;
    bool checked;
};

class VerifyLockTest : public ::testing::TestWithParam<LockCase> {};

// The lock query always goes first, and no further statement touches the lock afterwards, so
// nothing releases it.
TEST_P(VerifyLockTest, ChecksUnlessAnUpgradeHoldsTheLockAndNeverReleasesIt) {
    Transcript transcript;
    ScriptedSession sqlca(transcript);
    if (GetParam().answer) sqlca.answer_exact(kVerifyLockQuery, *GetParam().answer);
    // Both checks begin with select 1, so one prefix rule answers them.
    sqlca.answer_prefix("select 1", Answer::row("1"));

    const DatabaseVerification verification =
        verify_database(sqlca, {{"select 1 a", "a", "step 1", {}}, {"select 1 b", "b", "step 2", {}}});

    EXPECT_EQ(verification.lock, GetParam().outcome);
    Lines expected{"select: " + kVerifyLockQuery};
    if (GetParam().checked) expected.insert(expected.end(), {"select: select 1 a", "select: select 1 b"});
    EXPECT_EQ(transcript.lines(), expected);
    EXPECT_EQ(verification.schema.results.size(), GetParam().checked ? 2u : 0u);
}

// 0 grants the lock; -1 or the lock timeout error means an upgrade holds it and nothing is
// checked; a missing sp_getapplock or no row leaves the lock not taken, yet the checks still run.
INSTANTIATE_TEST_SUITE_P(
    Answers, VerifyLockTest,
    ::testing::Values(
        LockCase{"granted", Answer::row("0"), LockOutcome::granted, true},
        LockCase{"held_by_an_upgrade", Answer::row("-1"), LockOutcome::held_elsewhere, false},
        LockCase{"refusal_error", Answer::error("Lock request time out period exceeded.", 1222),
                 LockOutcome::held_elsewhere, false},
        LockCase{"no_procedure", Answer::error("Could not find stored procedure 'sp_getapplock'.", 2812),
                 LockOutcome::not_taken, true},
        LockCase{"no_row", std::nullopt, LockOutcome::not_taken, true}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
