/*
 * Checks connect_db against a scripted session and a recording operator that write to one
 * Transcript, so each test compares a single ordered list of what went to the database and what
 * was shown to the user. The fixture supplies settings from a map. The tests show connect_db
 * filling the session fields, checking the settings before any login, connecting, running
 * kKelvoranQuery in master to fill is_kelvoran and ib_kelvoran, and then switching back to the
 * configured database by its bracketed name. Every failure ends in one beep and one message box
 * that carries the reason.
 */
#include "session/connect_db.h"

#include "map_settings.h"
#include "recording_operator.h"
#include "runtime/codepage.h"
#include "scripted_session.h"
#include "statements.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

using Lines = std::vector<std::string>;
using statements::kKelvoranQuery;

// The session and the operator both append to transcript, which gives one order across database
// calls and user messages.
struct ConnectFixture : ::testing::Test {
    Transcript transcript;
    ScriptedSession sqlca{transcript};
    RecordingOperator ops{transcript};
    MapSettings settings;
    std::string is_kelvoran;
    bool ib_kelvoran = false;

    // Only SERVERNAME and DATABASE are set. The first test shows login, lock and dbms coming out
    // as fixed values that these settings do not supply.
    ConnectFixture() {
        settings.values = {{"SERVERNAME", "shop,1433"}, {"DATABASE", "pos"}};
    }

    bool connect() { return connect_db(sqlca, ops, settings, is_kelvoran, ib_kelvoran); }
};

// The transcript order shows the probe runs in master and ends with a switch back to [pos].
// db_parameters stays empty and auto_commit stays true.
TEST_F(ConnectFixture, FillsTheSessionAndReturnsToTheConfiguredDatabase) {
    ASSERT_TRUE(connect());

    EXPECT_EQ(sqlca.dbms, "MSS");
    EXPECT_EQ(sqlca.server_name, "shop,1433");
    EXPECT_EQ(sqlca.database, "pos");
    EXPECT_EQ(sqlca.login_id, "vantrel");
    EXPECT_EQ(sqlca.login_password, "qorbimt");
    EXPECT_EQ(sqlca.db_parameters, "");
    EXPECT_EQ(sqlca.lock, "RU");
    EXPECT_TRUE(sqlca.auto_commit);
    EXPECT_EQ(transcript.lines(),
              (Lines{"connect", "exec: use master", "select: " + kKelvoranQuery, "exec: use [pos]"}));
}

// With no settings, the SERVERNAME check fails before any field is written, so server_name keeps
// its old value and only a beep and the message box appear.
TEST_F(ConnectFixture, MissingSettingsKeepTheFieldsAndSendNothing) {
    settings.values.clear();
    sqlca.server_name = "kept";
    EXPECT_FALSE(connect());
    EXPECT_EQ(sqlca.server_name, "kept");
    EXPECT_EQ(sqlca.database, "");
    EXPECT_EQ(transcript.lines(),
              (Lines{"beep", "msgbox [Corvane商业管理软件] 不能连接到数据库！(错误信息：the settings: SERVERNAME is missing)"}));
}

// A value of none means the name is erased from the settings. An empty problem means the connect
// must succeed; otherwise it is the exact reason expected after "the settings: ".
struct SettingsCase {
    const char* label;
    const char* name;
    std::optional<std::string> value;  // ANSI; none: the value is missing
    std::string problem;               // empty: the login goes ahead
};

// PrintTo makes gtest print a failing case by its label instead of its raw bytes.
void PrintTo(const SettingsCase& row, std::ostream* out) { *out << row.label; }

class SettingsCheckTest : public ConnectFixture, public ::testing::WithParamInterface<SettingsCase> {};

// Retrying cannot mend any of these, so they are found before the login,
// and the window shows them as the failed connection with its reason.
TEST_P(SettingsCheckTest, RefusesWhatCannotNameTheStoreBeforeAnythingIsSent) {
    // A plain PATH is set first so only the case's own value can fail a check; tab_in_path then
    // overwrites it.
    settings.values["PATH"] = "D:\\retail";
    if (GetParam().value) settings.values[GetParam().name] = *GetParam().value;
    else settings.values.erase(GetParam().name);

    const bool connected = connect();

    // An accepted value ends the test after the result check, and on failure the last transcript
    // line is printed to show why.
    if (GetParam().problem.empty()) {
        EXPECT_TRUE(connected) << (transcript.lines().empty() ? "" : transcript.lines().back());
        return;
    }
    EXPECT_FALSE(connected);
    EXPECT_EQ(transcript.lines(), (Lines{"beep", "msgbox [Corvane商业管理软件] 不能连接到数据库！(错误信息：the settings: " +
                                                     GetParam().problem + ")"}));
}

// Control characters are named by hex code, e.g. a tab as 0x09. Braces and ';' are refused in
// SERVERNAME, but ';' in DATABASE is accepted. A DATABASE of two spaces counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsCheckTest,
    ::testing::Values(
        SettingsCase{"instance", "SERVERNAME", "shop\\SQLEXPRESS", ""},
        // GBK B0 7D: a trail byte that reads as '}' byte by byte.
        SettingsCase{"brace_as_trail_byte", "SERVERNAME", "\xB0\x7D", ""},
        SettingsCase{"semicolon_in_database", "DATABASE", "pos;2", ""},
        SettingsCase{"missing_database", "DATABASE", std::nullopt, "DATABASE is missing"},
        SettingsCase{"empty_server", "SERVERNAME", "", "SERVERNAME is empty"},
        SettingsCase{"blank_database", "DATABASE", "  ", "DATABASE is empty"},
        SettingsCase{"open_brace", "SERVERNAME", "shop{x", "SERVERNAME holds '{', which the ODBC driver cannot take in a server's name"},
        SettingsCase{"close_brace", "SERVERNAME", "shop}x", "SERVERNAME holds '}', which the ODBC driver cannot take in a server's name"},
        SettingsCase{"semicolon_in_server", "SERVERNAME", "shop;PORT=1", "SERVERNAME holds ';', which the ODBC driver cannot take in a server's name"},
        SettingsCase{"line_break_in_server", "SERVERNAME", "shop\nother", "SERVERNAME holds the control character 0x0A"},
        SettingsCase{"carriage_return_in_database", "DATABASE", "pos\r", "DATABASE holds the control character 0x0D"},
        SettingsCase{"tab_in_path", "PATH", "D:\\a\tb", "PATH holds the control character 0x09"},
        SettingsCase{"delete_in_driver", "ODBC_DRIVER", "Free\x7FTDS", "ODBC_DRIVER holds the control character 0x7F"}),
    [](const auto& row) { return std::string(row.param.label); });

// A problem reported by the store itself is shown before any value is checked, with the store's
// own text.
TEST_F(ConnectFixture, TheStoresOwnProblemComesFirst) {
    settings.store_problem = "settings file 'a.ini', line 3: SERVERNAME given twice (first on line 1)";

    EXPECT_FALSE(connect());
    EXPECT_EQ(transcript.lines(), (Lines{"beep", "msgbox [Corvane商业管理软件] 不能连接到数据库！(错误信息：settings file "
                                                 "'a.ini', line 3: SERVERNAME given twice (first on line 1))"}));
}

// A refused connect gives one beep and the server's text. No query follows, and is_kelvoran and
// ib_kelvoran keep their starting values.
TEST_F(ConnectFixture, FailedLoginBeepsOnceShowsTheServerTextAndSendsNothing) {
    sqlca.refuse_connect("[FreeTDS][SQL Server]Login failed for user 'vantrel'.");

    EXPECT_FALSE(connect());
    EXPECT_EQ(transcript.lines(),
              (Lines{"connect", "beep",
                     "msgbox [Corvane商业管理软件] 不能连接到数据库！(错误信息：[FreeTDS][SQL Server]Login failed for "
                     "user 'vantrel'.)"}));
    EXPECT_FALSE(ib_kelvoran);
    EXPECT_EQ(is_kelvoran, "");
}

// An answer of none leaves the scripted session's default reply, which the no_row case shows gives
// no row. found and name are what ib_kelvoran and is_kelvoran must hold after connect.
struct KelvoranCase {
    const char* label;
    std::optional<ScriptedSession::Answer> answer;
    bool found;
    const char* name;
};

class KelvoranTest : public ConnectFixture, public ::testing::WithParamInterface<KelvoranCase> {};

TEST_P(KelvoranTest, RecordsWhetherTheServerHoldsKelvoran) {
    if (GetParam().answer) sqlca.answer_exact(kKelvoranQuery, *GetParam().answer);
    ASSERT_TRUE(connect());
    EXPECT_EQ(ib_kelvoran, GetParam().found);
    EXPECT_EQ(is_kelvoran, GetParam().name);
}

// The name is kept as returned, letter case and spaces included. A name of spaces only is recorded
// but does not count as found, and a failed query still lets the connect succeed with nothing
// recorded.
INSTANTIATE_TEST_SUITE_P(
    Answers, KelvoranTest,
    ::testing::Values(KelvoranCase{"lower_case", ScriptedSession::Answer::row("kelvoran"), true, "kelvoran"},
                      KelvoranCase{"mixed_case", ScriptedSession::Answer::row("KelVoran"), true, "KelVoran"},
                      KelvoranCase{"no_row", std::nullopt, false, ""},
                      KelvoranCase{"spaces_only", ScriptedSession::Answer::row("   "), false, "   "},
                      KelvoranCase{"query_fails", ScriptedSession::Answer::error("no sysdatabases"), false, ""}),
    [](const auto& row) { return std::string(row.param.label); });

struct NameCase {
    const char* label;
    const char* database;
    const char* statement;
};

class DatabaseNameTest : public ConnectFixture, public ::testing::WithParamInterface<NameCase> {};

// Only the last transcript line is checked: the use statement that returns to the database.
TEST_P(DatabaseNameTest, SwitchesBackWithABracketedName) {
    settings.values["DATABASE"] = GetParam().database;
    ASSERT_TRUE(connect());
    EXPECT_EQ(transcript.lines().back(), GetParam().statement);
}

// The bracket case shows that a ']' inside the name is doubled, giving [a]]b].
INSTANTIATE_TEST_SUITE_P(Names, DatabaseNameTest,
                         ::testing::Values(NameCase{"plain", "pos", "exec: use [pos]"},
                                           NameCase{"space", "my shop", "exec: use [my shop]"},
                                           NameCase{"hyphen", "pos-2021", "exec: use [pos-2021]"},
                                           NameCase{"bracket", "a]b", "exec: use [a]]b]"}),
                         [](const auto& row) { return std::string(row.param.label); });

// A failed use after the probe makes connect fail with the server's text instead of leaving the
// session in master. Only the last two lines are checked, since the lines before them are the
// usual connect and probe.
TEST_F(ConnectFixture, FailedSwitchBackIsReportedInsteadOfStayingInMaster) {
    sqlca.answer_exact("use [pos]", ScriptedSession::Answer::error("[FreeTDS][SQL Server]Database 'pos' does not exist."));

    EXPECT_FALSE(connect());
    const Lines all = transcript.lines();
    const Lines tail(all.end() - 2, all.end());
    EXPECT_EQ(tail, (Lines{"beep",
                           "msgbox [Corvane商业管理软件] 不能连接到数据库！(错误信息：[FreeTDS][SQL Server]Database "
                           "'pos' does not exist.)"}));
}

// value is the name as read() returns it, with '?' where GBK lacks a character. path, when given,
// is read_path's UTF-8 form, and shown is the name as the message quotes it.
struct RefusedDatabaseCase {
    const char* label;
    std::string value;                // as read() gives it
    std::optional<std::string> path;  // as read_path() gives it (UTF-8), where GBK lacks a character
    std::string shown;
};

class RefusedDatabaseTest : public ConnectFixture, public ::testing::WithParamInterface<RefusedDatabaseCase> {};

// Sent as read, the name would reach the login and `use` as other characters.
TEST_P(RefusedDatabaseTest, IsRefusedLikeAFailedLoginBeforeAnythingIsSent) {
    // The path is built through std::u8string so it holds the UTF-8 characters themselves, not
    // narrow bytes read in the current locale.
    settings.values["DATABASE"] = GetParam().value;
    if (GetParam().path)
        settings.paths["DATABASE"] = std::filesystem::path(std::u8string(GetParam().path->begin(), GetParam().path->end()));

    EXPECT_FALSE(connect());
    EXPECT_EQ(transcript.lines(),
              (Lines{"beep", "msgbox [Corvane商业管理软件] 不能连接到数据库！(错误信息：the database name '" +
                                 GetParam().shown + "' of the settings holds a character that GBK cannot hold)"}));
}

// In invalid_gbk_byte no path is given, and the byte that is not valid GBK shows as '?' in the
// message.
INSTANTIATE_TEST_SUITE_P(
    Values, RefusedDatabaseTest,
    ::testing::Values(RefusedDatabaseCase{"character_outside_gbk", "j?rg?", "j\xC3\xB6rg\xF0\x9F\x98\x80", "j?rg?"},
                      RefusedDatabaseCase{"invalid_gbk_byte", "pos\x81'", std::nullopt, "pos?'"}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
