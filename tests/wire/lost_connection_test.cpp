// A lost connection is not a failed statement: the peer drops the socket in
// the middle of each kind of call, and the session says so, while a statement
// that the server refuses leaves the connection usable.

#include "wire_fixture.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace {

class LostConnectionFixture : public WireFixture {
protected:
    void SetUp() override { connect_and_clear(); }
};

struct DropCase {
    const char* label;
    // Arms the peer and makes the call during which it drops the connection.
    void (*drop_during)(LostConnectionFixture&);
};

void PrintTo(const DropCase& row, std::ostream* out) { *out << row.label; }

class DropTest : public LostConnectionFixture, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTest, SessionReportsTheLossAndLaterStatementsFailAtOnce) {
    GetParam().drop_during(*this);

    EXPECT_TRUE(sqlca.connection_lost);
    EXPECT_NE(sqlca.sql_code, 0);
    EXPECT_NE(sqlca.sql_error_text.find("[FreeTDS]"), std::string::npos) << sqlca.sql_error_text;
    const std::size_t requests = peer.request_count();

    const auto start = std::chrono::steady_clock::now();
    sqlca.execute("insert into t values (2)");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_NE(sqlca.sql_code, 0);
    EXPECT_FALSE(sqlca.sql_error_text.empty());
    // FreeTDS itself calls a commit in auto-commit mode done, even on a dead connection.
    sqlca.set_auto_commit(true);
    sqlca.commit();
    EXPECT_NE(sqlca.sql_code, 0);

    EXPECT_TRUE(sqlca.connection_lost);
    EXPECT_EQ(peer.request_count(), requests);
    // Not a timing measurement: nothing may wait for a server that is gone.
    EXPECT_LT(waited, std::chrono::seconds(10));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, DropTest,
    ::testing::Values(DropCase{"execute",
                               [](LostConnectionFixture& f) {
                                   f.peer.close_at_batch(1);
                                   f.sqlca.execute("insert into t values (1)");
                               }},
                      DropCase{"select_one",
                               [](LostConnectionFixture& f) {
                                   f.peer.close_at_batch(1);
                                   std::string target = "kept";
                                   f.sqlca.select_one("select menu_name from t_sys_menu", target);
                                   EXPECT_EQ(target, "kept");
                               }},
                      DropCase{"commit",
                               [](LostConnectionFixture& f) {
                                   f.sqlca.set_auto_commit(false);
                                   f.sqlca.execute("insert into t values (1)");
                                   f.peer.close_at_transaction(1);
                                   f.sqlca.commit();
                               }},
                      DropCase{"auto_commit_on",  // its commit of the open work meets the drop
                               [](LostConnectionFixture& f) {
                                   f.sqlca.set_auto_commit(false);
                                   f.sqlca.execute("insert into t values (1)");
                                   f.peer.close_at_transaction(1);
                                   f.sqlca.set_auto_commit(true);
                                   EXPECT_FALSE(f.sqlca.auto_commit);
                               }},
                      DropCase{"auto_commit_off",  // FreeTDS begins a transaction at once
                               [](LostConnectionFixture& f) {
                                   f.peer.close_at_transaction(1);
                                   f.sqlca.set_auto_commit(false);
                               }}),
    [](const auto& row) { return std::string(row.param.label); });

// The server drops the connection in the middle of a run of statements: the
// statement it dropped on and every later one fail at once, each with a
// message, and nothing hangs.
TEST_F(LostConnectionFixture, StatementsAfterALostConnectionFailAndArePassedOver) {
    peer.close_at_batch(2);
    const Lines statements{"insert into t values (1)", "insert into t values (2)", "insert into t values (3)",
                           "insert into t values (4)"};
    std::vector<long> codes;
    std::vector<bool> lost;
    for (const std::string& s : statements) {
        sqlca.execute(s);
        codes.push_back(sqlca.sql_code);
        lost.push_back(sqlca.connection_lost);
        if (sqlca.sql_code != 0) {
            EXPECT_FALSE(sqlca.sql_error_text.empty()) << s;
        }
    }
    sqlca.commit();

    EXPECT_EQ(codes[0], 0);
    EXPECT_NE(codes[1], 0);
    EXPECT_NE(codes[2], 0);
    EXPECT_NE(codes[3], 0);
    EXPECT_EQ(lost, (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(peer.batches(), (Lines{"insert into t values (1)", "insert into t values (2)"}));
}

TEST_F(LostConnectionFixture, RefusedStatementsLeaveTheConnectionUsable) {
    peer.answer_exact("create table t_x (a int)", PeerAnswer::fail(2714, "数据库中已存在名为 't_x' 的对象。"));
    peer.answer_exact("select a from t_missing", PeerAnswer::fail(208, "对象名 't_missing' 无效。"));

    sqlca.execute("create table t_x (a int)");
    EXPECT_NE(sqlca.sql_code, 0);
    EXPECT_FALSE(sqlca.connection_lost);
    std::string target;
    sqlca.select_one("select a from t_missing", target);
    EXPECT_NE(sqlca.sql_code, 0);
    EXPECT_FALSE(sqlca.connection_lost);

    sqlca.execute("insert into t values (1)");
    EXPECT_EQ(sqlca.sql_code, 0) << from_ansi(sqlca.sql_error_text);
}

TEST_F(LostConnectionFixture, ASuccessfulConnectClearsTheLoss) {
    peer.close_at_batch(1);
    sqlca.execute("insert into t values (1)");
    ASSERT_TRUE(sqlca.connection_lost);

    sqlca.connect();

    EXPECT_EQ(sqlca.sql_code, 0) << from_ansi(sqlca.sql_error_text);
    EXPECT_FALSE(sqlca.connection_lost);
    sqlca.execute("insert into t values (2)");
    EXPECT_EQ(sqlca.sql_code, 0) << from_ansi(sqlca.sql_error_text);
}


// A cancel from another thread (a signal's, while the statement runs) ends
// the statement at once with an attention, and the session then stops as
// after a lost connection: nothing more reaches the server, not even the
// rollback of the open transaction, which the server makes when the session
// ends.
TEST_F(LostConnectionFixture, ACancelStopsTheRunningStatementAndEverythingAfterIt) {
    using namespace std::chrono_literals;
    peer.hold_answer("waitfor delay '01:00:00'", 30s);
    sqlca.set_auto_commit(false);
    sqlca.execute("insert into t values (1)");
    std::thread canceller([this] {
        if (peer.wait_until_holding(10s)) sqlca.cancel("stopped by SIGINT");
    });

    const auto started = std::chrono::steady_clock::now();
    sqlca.execute("waitfor delay '01:00:00'");
    const auto took = std::chrono::steady_clock::now() - started;
    canceller.join();

    EXPECT_LT(took, 10s);
    EXPECT_TRUE(sqlca.connection_lost);
    EXPECT_EQ(sqlca.sql_error_text, "stopped by SIGINT");
    for (const auto& [label, call] : std::vector<std::pair<std::string, std::function<void()>>>{
             {"execute", [this] { sqlca.execute("insert into t values (2)"); }},
             {"commit", [this] { sqlca.commit(); }},
             {"auto_commit", [this] { sqlca.set_auto_commit(true); }},
             {"connect", [this] { sqlca.connect(); }}}) {
        call();
        EXPECT_NE(sqlca.sql_code, 0) << label;
        EXPECT_TRUE(sqlca.connection_lost) << label;
        EXPECT_EQ(sqlca.sql_error_text, "stopped by SIGINT") << label;
    }
    sqlca.disconnect();
    Lines after_insert = peer.transcript();
    after_insert.erase(after_insert.begin(), std::find(after_insert.begin(), after_insert.end(), "batch: insert into t values (1)"));
    EXPECT_EQ(after_insert, (Lines{"batch: insert into t values (1)", "batch: waitfor delay '01:00:00'", "attention"}));
}

}  // namespace
