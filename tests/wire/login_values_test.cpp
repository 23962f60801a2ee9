// Login values through the real client: the server's login record receives
// the same characters as the settings and the session's fields hold, Chinese
// ones included, and a Chinese refusal comes back readable.

#include "runtime/ini_settings.h"
#include "temp_dir.h"
#include "wire_fixture.h"

namespace {

// The settings file is UTF-8; the engine holds its values as GBK.
TEST(LoginFromSettings, ChineseDatabaseReachesTheLoginRecordAndTheUseStatement) {
    TdsPeer peer;
    TempDir dir;
    const IniSettings settings(
        dir.write("settings.ini", "SERVERNAME=" + peer.server_name() + "\nDATABASE=门店数据库\n").string());
    Transcript transcript;
    RecordingView view{transcript};
    OdbcSession sqlca{"FreeTDS"};
    w_db_upgrade w{sqlca, view, settings};

    ASSERT_TRUE(wf_connect_db(w)) << from_ansi(sqlca.sql_error_text);

    EXPECT_EQ(peer.transcript(), connection_requests("门店数据库"));
}

struct LoginFixture : ::testing::Test {
    TdsPeer peer;
    OdbcSession sqlca{"FreeTDS"};

    LoginFixture() {
        sqlca.server_name = peer.server_name();
        sqlca.database = "pos";
        sqlca.login_id = "vantrel";
        sqlca.login_password = "qorbimt";
        sqlca.lock = "RU";
        sqlca.auto_commit = true;
    }
};

struct LoginCase {
    const char* label;
    std::string database, login, password;  // UTF-8
};

void PrintTo(const LoginCase& row, std::ostream* out) { *out << row.label; }

class LoginRecordTest : public LoginFixture, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginRecordTest, EveryValueArrivesAsTheSameCharacters) {
    sqlca.database = to_ansi(GetParam().database);
    sqlca.login_id = to_ansi(GetParam().login);
    sqlca.login_password = to_ansi(GetParam().password);

    sqlca.connect();

    ASSERT_EQ(sqlca.sql_code, 0) << from_ansi(sqlca.sql_error_text);
    const std::vector<PeerRequest> requests = peer.requests();
    ASSERT_FALSE(requests.empty());
    const tds::Login& login = requests[0].login;
    EXPECT_EQ(login.server, "127.0.0.1");
    EXPECT_EQ(login.database, GetParam().database);
    EXPECT_EQ(login.user, GetParam().login);
    EXPECT_EQ(login.password, GetParam().password);
}

INSTANTIATE_TEST_SUITE_P(
    Values, LoginRecordTest,
    ::testing::Values(LoginCase{"ascii", "pos", "vantrel", "qorbimt"},
                      LoginCase{"chinese", "门店数据库", "收银员", "密码"},
                      // GBK B0 7D and 81 7B: second bytes that read as braces byte by byte.
                      LoginCase{"second_byte_reads_as_brace", "皚亄", "皚", "亄皚"},
                      LoginCase{"separators_inside_values", "my shop-1", "a=b", "p;w d=1"}),
    [](const auto& row) { return std::string(row.param.label); });

// Before the login completes the driver has no character set of its own; the
// session still reads the server's refusal as the server wrote it.
TEST_F(LoginFixture, ChineseRefusalReachesTheErrorTextAsGbk) {
    peer.refuse_login(18456, "用户 'vantrel' 登录失败。");

    sqlca.connect();

    EXPECT_NE(sqlca.sql_code, 0);
    const std::string text = from_ansi(sqlca.sql_error_text);
    EXPECT_NE(text.find("[FreeTDS][SQL Server]用户 'vantrel' 登录失败。"), std::string::npos) << text;
}

}  // namespace
