// OdbcSession through unixODBC and the real SQLite ODBC driver, on a database
// file in a fresh directory: statements, outcomes, the single-row query and
// transactions.

#include "runtime/odbc_session.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Each test gets its own TempDir, so pos.db starts absent and no table or row carries over from
// one test to the next.
struct SqliteSession : ::testing::Test {
    TempDir dir;
    OdbcSession sqlca{"SQLite3"};

    SqliteSession() {
        // The fields of a real login: the file driver has to pass over them.
        sqlca.server_name = "shop,1433";
        // The database field holds the full file path, and the SQLite driver creates the file
        // there on connect.
        sqlca.database = (dir.path() / "pos.db").string();
        sqlca.login_id = "vantrel";
        sqlca.login_password = "qorbimt";
        sqlca.lock = "RU";
        // auto_commit starts true, so statements take effect at once unless a test turns it off
        // before connecting or calls set_auto_commit.
        sqlca.auto_commit = true;
    }

    // ASSERT_EQ inside a helper returns only from the helper, so after a failed connect the
    // calling test goes on and its later checks fail as well.
    void connect() {
        sqlca.connect();
        ASSERT_EQ(sqlca.sql_code, 0) << sqlca.sql_error_text;
    }

    // A disconnect drops any open transaction, so after reconnect the file shows only what was
    // committed.
    void reconnect() {
        sqlca.disconnect();
        connect();
    }

    // count starts as "none" because a failed select_one leaves its target unchanged, so a failure
    // shows as a wrong count rather than a stale number; a good count comes back as text, e.g.
    // "1".
    std::string count_rows() {
        std::string count = "none";
        sqlca.select_one("select count(*) from t", count);
        EXPECT_EQ(sqlca.sql_code, 0) << sqlca.sql_error_text;
        return count;
    }
};

TEST_F(SqliteSession, RunsStatementsOnTheNamedDatabaseFile) {
    connect();
    sqlca.execute("create table t (a int)");
    EXPECT_EQ(sqlca.sql_code, 0) << sqlca.sql_error_text;
    sqlca.execute("insert into t values (7)");
    EXPECT_EQ(sqlca.sql_code, 0) << sqlca.sql_error_text;

    EXPECT_EQ(count_rows(), "1");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "pos.db"));
}

// The session keeps the driver's own message in sql_error_text. A missing table does not set
// connection_lost, and the next successful execute empties the text.
TEST_F(SqliteSession, FailedStatementGivesTheDriverTextAndTheNextSuccessClearsIt) {
    connect();
    sqlca.execute("insert into missing values (1)");
    EXPECT_NE(sqlca.sql_code, 0);
    EXPECT_NE(sqlca.sql_error_text.find("no such table: missing"), std::string::npos) << sqlca.sql_error_text;
    EXPECT_FALSE(sqlca.connection_lost);

    sqlca.execute("create table t (a int)");
    EXPECT_EQ(sqlca.sql_code, 0);
    EXPECT_EQ(sqlca.sql_error_text, "");
}

// A sql_code of -1 makes the test check only that some failure was reported with a text, since the
// exact code comes from the driver.
struct SelectCase {
    const char* label;
    const char* query;
    long sql_code;  // -1: any failure
    std::string target;
};

class SelectOneTest : public SqliteSession, public ::testing::WithParamInterface<SelectCase> {};

// Two rows are inserted so the cases can show that only the first column of the first row is
// taken, and that no row (sql_code 100) or an error leaves "kept" in the target.
TEST_P(SelectOneTest, PutsTheFirstColumnOfTheFirstRowIntoTheTarget) {
    connect();
    sqlca.execute("create table t (a int, b varchar(10))");
    sqlca.execute("insert into t values (1, 'first')");
    sqlca.execute("insert into t values (2, 'second')");
    ASSERT_EQ(sqlca.sql_code, 0) << sqlca.sql_error_text;

    std::string target = "kept";
    sqlca.select_one(GetParam().query, target);

    if (GetParam().sql_code == -1) {
        EXPECT_NE(sqlca.sql_code, 0);
        EXPECT_NE(sqlca.sql_error_text, "");
    } else {
        EXPECT_EQ(sqlca.sql_code, GetParam().sql_code) << sqlca.sql_error_text;
    }
    EXPECT_EQ(target, GetParam().target);
}

// Each case's label becomes its test name. In long_value_whole, hex of 5000 zero bytes gives 10000
// '0' characters, which become 'x', so the case checks that a long value comes back whole.
INSTANTIATE_TEST_SUITE_P(
    Rows, SelectOneTest,
    ::testing::Values(SelectCase{"text", "select b from t where a = 2", 0, "second"},
                      SelectCase{"first_of_several_rows", "select b, a from t order by a", 0, "first"},
                      SelectCase{"number_as_text", "select max(a) * 21 from t", 0, "42"},
                      SelectCase{"null_is_empty", "select null", 0, ""},
                      SelectCase{"long_value_whole", "select replace(hex(zeroblob(5000)), '0', 'x')", 0,
                                 std::string(10000, 'x')},
                      SelectCase{"no_row_keeps_target", "select b from t where a = 3", 100, "kept"},
                      SelectCase{"error_keeps_target", "select b from missing", -1, "kept"}),
    [](const auto& row) { return std::string(row.param.label); });

// auto_commit is changed only on the field, and the reconnect applies it. Row 1 is committed and
// row 2 is lost by the reconnect, so the count is 1.
TEST_F(SqliteSession, CommittedWorkSurvivesAReconnectAndUncommittedWorkDoesNot) {
    connect();
    sqlca.execute("create table t (a int)");
    sqlca.auto_commit = false;
    reconnect();

    sqlca.execute("insert into t values (1)");
    sqlca.commit();
    EXPECT_EQ(sqlca.sql_code, 0) << sqlca.sql_error_text;
    sqlca.execute("insert into t values (2)");
    reconnect();

    EXPECT_EQ(count_rows(), "1");
}

// set_auto_commit(false) acts on the live connection, so rollback drops row 2 and keeps the
// committed row 1.
TEST_F(SqliteSession, RollbackUndoesTheOpenTransactionOnly) {
    connect();
    sqlca.execute("create table t (a int)");
    sqlca.set_auto_commit(false);
    sqlca.execute("insert into t values (1)");
    sqlca.commit();

    sqlca.execute("insert into t values (2)");
    sqlca.rollback();

    EXPECT_EQ(sqlca.sql_code, 0) << sqlca.sql_error_text;
    EXPECT_EQ(count_rows(), "1");
}

// Both directions are shown. Turning auto-commit off and then disconnecting loses the insert
// (count 0), while turning it back on commits the pending insert, which survives a reconnect
// (count 1). Resetting the field before connect makes the second half start with auto-commit on.
TEST_F(SqliteSession, SwitchingAutoCommitAppliesToTheLiveConnection) {
    connect();
    sqlca.execute("create table t (a int)");

    sqlca.set_auto_commit(false);
    EXPECT_FALSE(sqlca.auto_commit);
    sqlca.execute("insert into t values (1)");
    sqlca.disconnect();  // no commit: the insert goes
    sqlca.auto_commit = true;
    connect();
    EXPECT_EQ(count_rows(), "0");

    sqlca.set_auto_commit(false);
    sqlca.execute("insert into t values (2)");
    sqlca.set_auto_commit(true);  // commits the insert before switching
    EXPECT_EQ(sqlca.sql_code, 0) << sqlca.sql_error_text;
    EXPECT_TRUE(sqlca.auto_commit);
    reconnect();
    EXPECT_EQ(count_rows(), "1");
}

// Unconnected, each call fails with the fixed text "not connected to the database".
// set_auto_commit still records the field, a second disconnect does no harm, and no database file
// is created.
TEST_F(SqliteSession, WithoutAConnectionEveryCallFailsPlainly) {
    std::string target = "kept";
    sqlca.execute("create table t (a int)");
    EXPECT_NE(sqlca.sql_code, 0);
    EXPECT_EQ(sqlca.sql_error_text, "not connected to the database");
    sqlca.select_one("select 1", target);
    EXPECT_NE(sqlca.sql_code, 0);
    EXPECT_EQ(target, "kept");
    sqlca.commit();
    EXPECT_NE(sqlca.sql_code, 0);
    sqlca.rollback();
    EXPECT_NE(sqlca.sql_code, 0);

    sqlca.set_auto_commit(false);
    EXPECT_FALSE(sqlca.auto_commit);
    sqlca.disconnect();
    sqlca.disconnect();
    EXPECT_EQ(sqlca.sql_error_text, "not connected to the database");  // disconnect kept the last outcome
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pos.db"));
}

// The parent directory "missing" does not exist, so the driver cannot create the file. Its message
// carries the "[SQLite]" prefix and the session stays closed.
TEST_F(SqliteSession, FailedConnectReportsTheDriverAndLeavesTheSessionClosed) {
    sqlca.database = (dir.path() / "missing" / "pos.db").string();
    sqlca.connect();
    EXPECT_NE(sqlca.sql_code, 0);
    EXPECT_NE(sqlca.sql_error_text.find("[SQLite]"), std::string::npos) << sqlca.sql_error_text;

    sqlca.execute("select 1");
    EXPECT_EQ(sqlca.sql_error_text, "not connected to the database");
}

// A ';' in database would add another attribute to the connection string. connect refuses it with
// a message naming DATABASE, and the empty directory shows that no file was opened.
TEST_F(SqliteSession, ValueThatWouldAddAnAttributeIsRefusedBeforeConnecting) {
    sqlca.database = (dir.path() / "pos.db").string() + ";Timeout=1";
    sqlca.connect();
    EXPECT_NE(sqlca.sql_code, 0);
    EXPECT_NE(sqlca.sql_error_text.find("DATABASE"), std::string::npos) << sqlca.sql_error_text;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
