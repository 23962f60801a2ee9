/*
 * Tests verify_schema, which sends each expected schema check through the session and turns its
 * answer into a verdict of present, missing, not_checked or not_asked. Plain ScriptedSession
 * objects answer single queries by exact text or by prefix. LosingSession fails every query from a
 * chosen one on with connection_lost set. RowSession answers the several-column requests in which
 * checks are batched, one scripted row per request. The tests cover order and count of the queries
 * sent, which answers decide, what a missing result carries, a lost connection stopping the run,
 * batching, and asking each check alone when a batch is not answered in full.
 */
#include "upgrade/verify_schema.h"

#include "scripted_session.h"
#include "transcript.h"
#include "upgrade/schema_checks.h"
#include "upgrade/step_catalogue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Answer = ScriptedSession::Answer;

// Loses the connection at the n-th query, as the ODBC session does when the
// server goes away: that query and every later one fail with the flag set.
class LosingSession : public ScriptedSession {
public:
    // lost_at_ counts queries from 1, so with lost_at 3 the first two are answered and the third
    // and every later one fails.
    LosingSession(Transcript& transcript, int lost_at) : ScriptedSession(transcript), lost_at_(lost_at) {}

    // The base call runs first so the query is recorded and counted; the failure then overwrites
    // whatever answer the script gave.
    void select_one(const std::string& query, std::string& target) override {
        ScriptedSession::select_one(query, target);
        // statements_sent() already includes this query here.
        if (statements_sent() < lost_at_) return;
        fail(-1, "[FreeTDS][SQL Server]Write to the server failed");
        connection_lost = true;
    }

private:
    int lost_at_;
};

// Answers each request of several columns with the next of `rows` (none:
// the server refuses the query), or loses the connection there.
class RowSession : public ScriptedSession {
public:
    using ScriptedSession::ScriptedSession;

    // One entry per batch request, in order; std::nullopt makes that request fail with error 8115.
    std::vector<std::optional<std::vector<std::string>>> rows;
    // When set, every batch request fails as a lost connection, before rows is looked at.
    bool lose = false;
    // Every batch query text, in order; the override never calls the base, so these requests do
    // not appear in sent().
    std::vector<std::string> requests;

    // The request's index is requests.size() - 1 after the push; a request past the end of rows,
    // or one whose entry is empty, is refused.
    void select_row_read_only(const std::string& query, std::vector<std::string>& row) override {
        requests.push_back(query);
        if (lose) {
            fail(-1, "[FreeTDS][SQL Server]Write to the server failed");
            connection_lost = true;
        } else if (requests.size() > rows.size() || !rows[requests.size() - 1]) {
            fail(8115, "Arithmetic overflow");
        } else {
            row = *rows[requests.size() - 1];
            succeed();
        }
    }
};

// The fourth field stays empty, so the check is asked; made_by is the same for every check built
// here.
SchemaCheck check(const std::string& name) { return {"select " + name, name, "step 1, statement 1", {}}; }

// With no query the check is never sent; the test at 143 shows its result takes this fourth field
// as its reason and the verdict not_asked.
SchemaCheck unasked(const std::string& name) { return {{}, name, "step 1, statement 1", "no query fits"}; }

// Keeps the order of the results, so whole vectors of verdicts can be compared.
std::vector<CheckVerdict> verdicts(const SchemaVerification& verification) {
    std::vector<CheckVerdict> found;
    for (const CheckResult& result : verification.results) found.push_back(result.verdict);
    return found;
}

TEST(VerifySchema, EveryCheckOfTheCatalogueIsSentOnceInOrderAndNothingElse) {
    Transcript transcript;
    ScriptedSession sqlca(transcript);
    // Every query of the shipped catalogue starts with this prefix, since all of them come back
    // present.
    sqlca.answer_prefix("select case when ", Answer::row("1"));
    const std::vector<SchemaCheck> checks = expected_schema_checks(shipped_catalogue());

    const SchemaVerification verification = verify_schema(sqlca, checks);

    std::vector<std::string> expected_sent;
    for (const SchemaCheck& c : checks) expected_sent.push_back(c.query);
    EXPECT_EQ(sqlca.sent(), expected_sent);
    // One transcript line per check means nothing else was written through the session.
    EXPECT_EQ(transcript.lines().size(), checks.size()) << "no commit, no statement beside the queries";
    EXPECT_EQ(verdicts(verification), std::vector<CheckVerdict>(checks.size(), CheckVerdict::present));
    EXPECT_FALSE(verification.connection_lost);
}

// Only the exact text "1" gives present and "0" gives missing; an error, "2", " 1" with a leading
// space and no row at all each give not_checked.
TEST(VerifySchema, OnlyOneAndZeroDecideEveryOtherAnswerCouldNotBeChecked) {
    Transcript transcript;
    ScriptedSession sqlca(transcript);
    sqlca.answer_exact("select present", Answer::row("1"));
    sqlca.answer_exact("select missing", Answer::row("0"));
    sqlca.answer_exact("select refused", Answer::error("[FreeTDS][SQL Server]Invalid object name 't_sys_menu'."));
    sqlca.answer_exact("select other", Answer::row("2"));
    sqlca.answer_exact("select blank", Answer::row(" 1"));
    // "select none" has no rule: no row comes back.

    const SchemaVerification verification = verify_schema(
        sqlca, {check("present"), check("missing"), check("refused"), check("other"), check("blank"), check("none")});

    using enum CheckVerdict;
    // The verdicts keep the order of the checks passed in.
    EXPECT_EQ(verdicts(verification),
              (std::vector<CheckVerdict>{present, missing, not_checked, not_checked, not_checked, not_checked}));
    EXPECT_EQ(verification.results[2].reason, "[FreeTDS][SQL Server]Invalid object name 't_sys_menu'.");
    // A value that decides nothing is quoted in the reason.
    EXPECT_EQ(verification.results[3].reason, "answered '2'");
    EXPECT_EQ(verification.results[4].reason, "answered ' 1'");
    EXPECT_EQ(verification.results[5].reason, "no row came back");
    EXPECT_FALSE(verification.connection_lost);
}

// Only the sheet_item column check is answered 0; every other query matches the prefix and answers
// 1.
TEST(VerifySchema, AMissingObjectCarriesWhatAndWhichStatementShouldHaveMadeIt) {
    Transcript transcript;
    ScriptedSession sqlca(transcript);
    const std::vector<SchemaCheck> checks = expected_schema_checks(shipped_catalogue());
    sqlca.answer_exact("select case when COL_LENGTH('t_im_flow', 'sheet_item') is null then 0 else 1 end",
                       Answer::row("0"));
    sqlca.answer_prefix("select case when ", Answer::row("1"));

    const SchemaVerification verification = verify_schema(sqlca, checks);

    std::vector<CheckResult> missing;
    for (const CheckResult& result : verification.results)
        if (result.verdict != CheckVerdict::present) missing.push_back(result);
    // ASSERT stops the test here, so missing[0] below is never read out of range.
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].verdict, CheckVerdict::missing);
    EXPECT_EQ(missing[0].check.expected, "column t_im_flow.sheet_item");
    // made_by names the step and statement number and quotes the statement that should have
    // created the column.
    EXPECT_EQ(missing[0].check.made_by,
              "step 20170521, statement 45 (alter table t_im_flow add sheet_item varchar(20)  null)");
}

// With lost_at 3, checks a and b are answered, c fails, and d and e are never sent.
TEST(VerifySchema, ALostConnectionStopsTheRunAndIsNotCountedAsAnAnswer) {
    Transcript transcript;
    LosingSession sqlca(transcript, /*lost_at=*/3);
    sqlca.answer_prefix("select ", Answer::row("1"));

    const SchemaVerification verification =
        verify_schema(sqlca, {check("a"), check("b"), check("c"), check("d"), check("e")});

    EXPECT_TRUE(verification.connection_lost);
    EXPECT_EQ(verification.lost_reason, "[FreeTDS][SQL Server]Write to the server failed");
    // Only two results: the failed query c gets no verdict of its own.
    EXPECT_EQ(verdicts(verification), std::vector<CheckVerdict>(2, CheckVerdict::present));
    EXPECT_EQ(sqlca.statements_sent(), 3) << "nothing is sent after the loss";
}

// The queries of a, b and c combine into "select a, b, c", and the one row "1", "0", "1" answers
// them in that order; u, without a query, is left out of the batch.
TEST(VerifySchema, ManyChecksGoInOneRequestAndOneWithoutAQueryIsNotAsked) {
    Transcript transcript;
    RowSession sqlca(transcript);
    sqlca.rows = {std::vector<std::string>{"1", "0", "1"}};

    const SchemaVerification verification =
        verify_schema(sqlca, {check("a"), unasked("u"), check("b"), check("c")});

    using enum CheckVerdict;
    EXPECT_EQ(sqlca.requests, std::vector<std::string>{"select a, b, c"});
    EXPECT_EQ(sqlca.sent(), std::vector<std::string>{}) << "no check asked alone";
    // The verdicts still follow the checks' order, with u's not_asked between a and b.
    EXPECT_EQ(verdicts(verification), (std::vector<CheckVerdict>{present, not_asked, missing, present}));
    EXPECT_EQ(verification.results[1].reason, "no query fits");
}

// Only a full row of 0 and 1 answers a batch; after anything else each check
// is asked alone and answers for itself, as if there had been no batch.
TEST(VerifySchema, ABatchNotAnsweredInFullIsAskedAgainOneCheckPerQuery) {
    // Each entry fails to answer the three asked checks in full: a refused request, two values, a
    // value "2", four values, and an empty value.
    const std::vector<std::optional<std::vector<std::string>>> answers{
        std::nullopt, std::vector<std::string>{"1", "1"}, std::vector<std::string>{"1", "2", "0"},
        std::vector<std::string>{"1", "1", "1", "1"}, std::vector<std::string>{"1", "", "1"}};
    // Each answer gets a fresh transcript and session, so no request or sent query carries over
    // between cases.
    for (const auto& answer : answers) {
        Transcript transcript;
        RowSession sqlca(transcript);
        sqlca.rows = {answer};
        sqlca.answer_exact("select a", Answer::row("1"));
        sqlca.answer_exact("select b", Answer::error("Invalid column name 'b'."));
        sqlca.answer_exact("select c", Answer::row("0"));

        const SchemaVerification verification = verify_schema(sqlca, {check("a"), check("b"), unasked("u"), check("c")});

        using enum CheckVerdict;
        EXPECT_EQ(sqlca.requests.size(), 1u);
        // After the failed batch, each asked check is sent alone, in order, and u is still
        // skipped.
        EXPECT_EQ(sqlca.sent(), (std::vector<std::string>{"select a", "select b", "select c"}));
        // The single queries decide alone: a is 1, b's error gives not_checked, and c is 0.
        EXPECT_EQ(verdicts(verification), (std::vector<CheckVerdict>{present, not_checked, not_asked, missing}));
        EXPECT_EQ(verification.results[1].reason, "Invalid column name 'b'.");
    }
}

// A batch lost on the way yields no result for any of its checks, and no check is then asked
// alone.
TEST(VerifySchema, ALostConnectionInABatchAnswersNoneOfItsChecks) {
    Transcript transcript;
    RowSession sqlca(transcript);
    sqlca.lose = true;

    const SchemaVerification verification = verify_schema(sqlca, {check("a"), check("b")});

    EXPECT_TRUE(verification.connection_lost);
    EXPECT_EQ(verification.lost_reason, "[FreeTDS][SQL Server]Write to the server failed");
    EXPECT_EQ(verification.results.size(), 0u);
    EXPECT_EQ(sqlca.sent(), std::vector<std::string>{});
}

}  // namespace
