// Logging in through FreeTDS: the fixed login, the connection's statements,
// refusals, a silent server and old protocol versions.

#include "wire_fixture.h"

#include "statements.h"

#include <chrono>

namespace {

using statements::kKelvoranQuery;
using statements::kMarkerQuery;

TEST_F(WireFixture, LogsInWithTheFixedLoginAndReturnsToTheConfiguredDatabase) {
    // The peer answers the KelVoran query with a row; the window keeps that value in is_kelvoran
    // and sets ib_kelvoran.
    peer.answer_exact(kKelvoranQuery, PeerAnswer::row("KelVoran"));

    ASSERT_TRUE(wf_connect_db(w)) << from_ansi(sqlca.sql_error_text);

    // The whole request sequence for database pos is compared, so an extra or reordered connection
    // statement fails the test.
    EXPECT_EQ(peer.transcript(), connection_requests("pos"));
    EXPECT_TRUE(w.ib_kelvoran);
    EXPECT_EQ(w.is_kelvoran, "KelVoran");
    EXPECT_EQ(transcript.lines(), Lines{});
}

TEST_F(WireFixture, RefusedLoginShowsTheServerTextOnce) {
    peer.refuse_login(18456, "Login failed for user 'vantrel'.");

    EXPECT_FALSE(wf_connect_db(w));

    EXPECT_NE(sqlca.sql_code, 0);
    const std::string text = from_ansi(sqlca.sql_error_text);
    EXPECT_NE(text.find("Login failed for user 'vantrel'."), std::string::npos) << text;
    // The refusal is shown once, as a beep and a single message; the plain second message of the
    // window's opening is not part of wf_connect_db.
    EXPECT_EQ(transcript.lines(), (Lines{"beep", "msgbox [Corvane商业管理软件] 不能连接到数据库！(错误信息：" + text + ")"}));
    // Only the login was sent, so nothing else went out after the refusal.
    ASSERT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(peer.requests()[0].login.user, "vantrel");
}

TEST_F(WireFixture, ServerThatNeverAnswersEndsInTheLoginTimeout) {
    // The peer keeps the connection silent, so only the login timeout can end the connect.
    peer.never_answer();

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(wf_connect_db(w));
    const auto waited = std::chrono::steady_clock::now() - start;

    EXPECT_NE(sqlca.sql_code, 0);
    EXPECT_FALSE(sqlca.sql_error_text.empty());
    // Not a timing measurement: without a login timeout FreeTDS waits forever.
    EXPECT_LT(waited, std::chrono::seconds(60));
}

struct VersionCase {
    const char* label;
    tds::Version version;
};

class ProtocolVersionTest : public WireFixture, public ::testing::WithParamInterface<VersionCase> {};

// The LOGINACK decides the dialect: 7.1 (SQL Server 2000) has no ALL_HEADERS
// in requests and shorter DONE tokens, and FreeTDS then runs its transaction
// statements as batches.
TEST_P(ProtocolVersionTest, ExecutesQueriesAndCommitsInTheAnnouncedDialect) {
    // The peer answers the login with this protocol version, and the exchanges that follow have to
    // use its dialect.
    peer.speak(GetParam().version);
    peer.set_marker("20170521");
    const std::string insert = "insert into t_sys_menu values ( '6407' , '储值卡余额查询' )";
    connect_and_clear();

    // With auto-commit off, the insert runs in a transaction, so commit() and the switch back to
    // auto-commit each have to succeed in the chosen dialect.
    sqlca.set_auto_commit(false);
    sqlca.execute(to_ansi(insert));
    EXPECT_EQ(sqlca.sql_code, 0) << from_ansi(sqlca.sql_error_text);
    sqlca.commit();
    EXPECT_EQ(sqlca.sql_code, 0) << from_ansi(sqlca.sql_error_text);
    std::string marker;
    sqlca.select_one(kMarkerQuery, marker);
    EXPECT_EQ(sqlca.sql_code, 0) << from_ansi(sqlca.sql_error_text);
    sqlca.set_auto_commit(true);
    EXPECT_EQ(sqlca.sql_code, 0) << from_ansi(sqlca.sql_error_text);

    EXPECT_EQ(marker, "20170521");
    const Lines batches = peer.batches();
    // The peer records the insert in the same characters as the UTF-8 source, although the session
    // sent its GBK form.
    EXPECT_NE(std::find(batches.begin(), batches.end(), insert), batches.end());
    EXPECT_NE(std::find(batches.begin(), batches.end(), kMarkerQuery), batches.end());
}

INSTANTIATE_TEST_SUITE_P(Versions, ProtocolVersionTest,
                         ::testing::Values(VersionCase{"tds_7_1", tds::Version::v7_1},
                                           VersionCase{"tds_7_2", tds::Version::v7_2},
                                           VersionCase{"tds_7_4", tds::Version::v7_4}),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
