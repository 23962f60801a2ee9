// What the session reports after each statement, and the transaction requests
// that auto-commit and commit become on the wire.

#include "wire_fixture.h"

namespace {

class OutcomeFixture : public WireFixture {
protected:
    void SetUp() override { connect_and_clear(); }
};

struct ErrorCase {
    const char* label;
    std::uint32_t number;
    const char* message;
};

class ServerErrorTest : public OutcomeFixture, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ServerErrorTest, TextReachesTheSessionAndTheNextStatementClearsIt) {
    peer.answer_exact("create table t_x (a int)", PeerAnswer::fail(GetParam().number, GetParam().message));

    sqlca.execute("create table t_x (a int)");
    EXPECT_NE(sqlca.sql_code, 0);
    EXPECT_EQ(from_ansi(sqlca.sql_error_text), std::string("[FreeTDS][SQL Server]") + GetParam().message);

    sqlca.execute("create table t_y (a int)");
    EXPECT_EQ(sqlca.sql_code, 0);
    EXPECT_EQ(sqlca.sql_error_text, "");
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ServerErrorTest,
    ::testing::Values(ErrorCase{"english", 2714, "There is already an object named 't_x' in the database."},
                      ErrorCase{"chinese", 2714, "数据库中已存在名为 't_x' 的对象。"}),
    [](const auto& row) { return std::string(row.param.label); });

// SQL Server answers data-definition statements, procedure creation among
// them, with a DONE that carries no row count; FreeTDS then returns
// SQL_NO_DATA. That is a success: the installer reads sql_code after each create.
TEST_F(OutcomeFixture, DefinitionAnsweredWithoutRowCountSucceeds) {
    peer.answer_prefix("create procedure", PeerAnswer::uncounted());
    sqlca.execute("create procedure p_a as select 1");
    EXPECT_EQ(sqlca.sql_code, 0) << from_ansi(sqlca.sql_error_text);
}

TEST_F(OutcomeFixture, UpdateThatChangesNoRowSucceeds) {
    peer.answer_prefix("update", PeerAnswer::ok(0));
    sqlca.execute("update t_sys_system set sys_var_value ='V8 20201126' where sys_var_id ='DataBase_Version' ");
    EXPECT_EQ(sqlca.sql_code, 0) << from_ansi(sqlca.sql_error_text);
}

// Switching auto-commit on makes FreeTDS roll the open transaction back, so
// the session commits first: the insert below must be committed before the
// rollback request.
TEST_F(OutcomeFixture, ManualTransactionIsCommittedBeforeAutoCommitReturns) {
    sqlca.set_auto_commit(false);
    sqlca.execute("insert into t values (1)");
    sqlca.commit();
    sqlca.execute("insert into t values (2)");
    sqlca.set_auto_commit(true);
    EXPECT_EQ(sqlca.sql_code, 0) << from_ansi(sqlca.sql_error_text);

    EXPECT_EQ(peer.transcript(), (Lines{"tm: begin", "batch: insert into t values (1)", "tm: commit and begin",
                                        "batch: insert into t values (2)", "tm: commit and begin", "tm: rollback"}));
}

// The rollback undoes the open transaction; after a deadlock the server has
// ended it already and refuses the rollback, a refusal and nothing more.
TEST_F(OutcomeFixture, RollbackEndsTheTransactionAndIsRefusedAfterADeadlock) {
    sqlca.set_auto_commit(false);
    sqlca.execute("insert into t values (1)");
    sqlca.rollback();
    EXPECT_EQ(sqlca.sql_code, 0) << from_ansi(sqlca.sql_error_text);

    peer.answer_exact("update t set a = 2", PeerAnswer::deadlock_victim());
    sqlca.execute("update t set a = 2");
    EXPECT_EQ(sqlca.sql_code, 1205);
    sqlca.rollback();
    EXPECT_NE(sqlca.sql_code, 0);
    EXPECT_NE(sqlca.sql_error_text.find("no corresponding BEGIN TRANSACTION"), std::string::npos) << sqlca.sql_error_text;
    EXPECT_FALSE(sqlca.connection_lost);

    EXPECT_EQ(peer.transcript(), (Lines{"tm: begin", "batch: insert into t values (1)", "tm: rollback and begin",
                                        "batch: update t set a = 2", "tm: rollback and begin"}));
}

// The catalogue commits after statements that already ran in auto-commit mode.
TEST_F(OutcomeFixture, CommitInAutoCommitModeSucceeds) {
    sqlca.execute("insert into t values (1)");
    sqlca.commit();
    EXPECT_EQ(sqlca.sql_code, 0) << from_ansi(sqlca.sql_error_text);
}

}  // namespace
