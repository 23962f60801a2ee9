// OdbcSession through unixODBC and the real FreeTDS driver on loopback: a
// refused connect, connection values that try to add attributes, and what
// reaches the TDS test peer and comes back from it.

#include "loopback_socket.h"
#include "runtime/codepage.h"
#include "runtime/odbc_session.h"
#include "tds_peer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

struct FreeTdsSession : ::testing::Test {
    OdbcSession sqlca{"FreeTDS"};

    FreeTdsSession() {
        sqlca.database = "pos";
        sqlca.login_id = "vantrel";
        sqlca.login_password = "qorbimt";
        sqlca.lock = "RU";
        sqlca.auto_commit = true;
    }
};

TEST_F(FreeTdsSession, ClosedPortFailsAtOnceWithTheDriverText) {
    LoopbackSocket closed;
    closed.close();
    sqlca.server_name = "127.0.0.1," + closed.port();

    const auto start = std::chrono::steady_clock::now();
    sqlca.connect();
    const auto waited = std::chrono::steady_clock::now() - start;

    EXPECT_NE(sqlca.sql_code, 0);
    EXPECT_NE(sqlca.sql_error_text.find("[FreeTDS]"), std::string::npos) << sqlca.sql_error_text;
    // Refused, not timed out: the login timeout did not have to end it.
    EXPECT_LT(waited, std::chrono::seconds(OdbcSession::kLoginTimeoutSeconds));
}

struct SmuggledCase {
    const char* label;
    const char* database_before_port;
};

class SmuggledPortTest : public FreeTdsSession, public ::testing::WithParamInterface<SmuggledCase> {};

// The database value names a second port. Were it read as an attribute, the
// driver would connect there instead of to the closed port.
TEST_P(SmuggledPortTest, DatabaseValueCannotRedirectTheConnect) {
    LoopbackSocket closed;
    closed.close();
    LoopbackSocket decoy;
    decoy.listen();
    sqlca.server_name = "127.0.0.1," + closed.port();
    sqlca.database = GetParam().database_before_port + decoy.port();

    sqlca.connect();

    EXPECT_NE(sqlca.sql_code, 0);
    EXPECT_FALSE(decoy.was_reached()) << sqlca.sql_error_text;
}

INSTANTIATE_TEST_SUITE_P(Values, SmuggledPortTest,
                         ::testing::Values(SmuggledCase{"semicolon", "pos;PORT="},
                                           SmuggledCase{"closing_brace", "pos};PORT={"},
                                           SmuggledCase{"doubled_brace", "pos}};PORT="}),
                         [](const auto& row) { return std::string(row.param.label); });

struct PeerSession : FreeTdsSession {
    TdsPeer peer;

    void connect() {
        sqlca.server_name = peer.server_name();
        sqlca.connect();
        ASSERT_EQ(sqlca.sql_code, 0) << sqlca.sql_error_text;
        peer.clear_record();
    }
};

TEST_F(PeerSession, LongChineseValueArrivesWholeAsGbk) {
    std::string utf8;
    for (int i = 0; i < 1000; ++i) utf8 += "储值卡";  // 6000 GBK bytes: several reads
    peer.answer_exact("select top 1 name from t", PeerAnswer::row(utf8));
    connect();

    std::string value;
    sqlca.select_one("select top 1 name from t", value);

    EXPECT_EQ(sqlca.sql_code, 0) << sqlca.sql_error_text;
    EXPECT_EQ(value, to_ansi(utf8));
}

}  // namespace
