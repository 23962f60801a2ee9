// The connection string for each driver, and above all that no value of the
// settings can add an attribute in the quoting that the driver really parses.

#include "map_settings.h"
#include "runtime/odbc_session.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct AddressCase {
    const char* label;
    const char* driver;
    std::string server_name;
    std::string database;
    std::string text;           // expected when written
    const char* refused = "";   // the attribute the error names when refused
};

class ConnectionStringTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ConnectionStringTest, WritesEachValueAsExactlyOneValue) {
    OdbcSession fields(GetParam().driver);
    fields.server_name = GetParam().server_name;
    fields.database = GetParam().database;
    fields.login_id = "vantrel";
    fields.login_password = "qorbimt";

    const ConnectionString address = connection_string(GetParam().driver, fields);

    EXPECT_EQ(address.text, GetParam().text);
    if (GetParam().refused[0] == '\0') {
        EXPECT_EQ(address.error, "");
    } else {
        EXPECT_NE(address.error.find(GetParam().refused), std::string::npos) << address.error;
        // Values stay out of the message: one of them is the password.
        EXPECT_EQ(address.error.find(GetParam().server_name), std::string::npos) << address.error;
        EXPECT_EQ(address.error.find(GetParam().database), std::string::npos) << address.error;
    }
}

const std::string kLogin = "UID={vantrel};PWD={qorbimt};TDS_Version=7.4";

INSTANTIATE_TEST_SUITE_P(
    Drivers, ConnectionStringTest,
    ::testing::Values(
        AddressCase{"freetds_host_port", "FreeTDS", "shop,1433", "pos",
                    "DRIVER={FreeTDS};SERVER={shop};PORT={1433};DATABASE={pos};" + kLogin},
        AddressCase{"freetds_port_spaces_trimmed", "FreeTDS", "shop , 1433", "pos",
                    "DRIVER={FreeTDS};SERVER={shop};PORT={1433};DATABASE={pos};" + kLogin},
        AddressCase{"freetds_named_instance", "FreeTDS", "shop\\SQLEXPRESS", "pos",
                    "DRIVER={FreeTDS};SERVER={shop\\SQLEXPRESS};DATABASE={pos};" + kLogin},
        AddressCase{"freetds_name_any_case", "libtdsodbc freetds", "shop", "pos",
                    "DRIVER={libtdsodbc freetds};SERVER={shop};DATABASE={pos};" + kLogin},
        AddressCase{"freetds_semicolon_stays_inside", "FreeTDS", "shop", "pos;PORT=1",
                    "DRIVER={FreeTDS};SERVER={shop};DATABASE={pos;PORT=1};" + kLogin},
        // FreeTDS ends a braced value at "};" and keeps "}}" as it is.
        AddressCase{"freetds_brace_in_database_refused", "FreeTDS", "shop", "pos};PORT={1", "", "DATABASE"},
        AddressCase{"freetds_brace_in_server_refused", "FreeTDS", "shop};DATABASE={x", "pos", "", "SERVER"},
        AddressCase{"freetds_nul_refused", "FreeTDS", "shop", std::string("pos\0;PORT=1", 11), "", "DATABASE"},
        // A lead byte pairs only with a trail byte: the NUL after it is a NUL.
        AddressCase{"freetds_nul_after_a_lead_byte_refused", "FreeTDS", "shop", std::string("pos\x81\0;PORT=1", 12), "",
                    "DATABASE"},
        // "皚亄" in GBK: B0 7D 81 7B. The second bytes are no braces.
        AddressCase{"freetds_double_byte_characters_taken", "FreeTDS", "shop", "\xB0\x7D\x81\x7B",
                    "DRIVER={FreeTDS};SERVER={shop};DATABASE={\xB0\x7D\x81\x7B};" + kLogin},
        AddressCase{"sql_server_keeps_host_port", "SQL Server", "shop,1433", "pos",
                    "DRIVER={SQL Server};SERVER={shop,1433};DATABASE={pos};UID={vantrel};PWD={qorbimt}"},
        AddressCase{"sql_server_doubles_braces", "SQL Server", "shop", "pos};PORT={1",
                    "DRIVER={SQL Server};SERVER={shop};DATABASE={pos}};PORT={1};UID={vantrel};PWD={qorbimt}"},
        AddressCase{"sql_server_double_byte_characters_kept", "SQL Server", "shop", "\xB0\x7D}",
                    "DRIVER={SQL Server};SERVER={shop};DATABASE={\xB0\x7D}}};UID={vantrel};PWD={qorbimt}"},
        // The SQLite driver takes braces literally and ends a value at ';'.
        AddressCase{"sqlite_bare_values", "SQLite3", "shop,1433", "/tmp/pos.db",
                    "DRIVER=SQLite3;SERVER=shop,1433;DATABASE=/tmp/pos.db;UID=vantrel;PWD=qorbimt"},
        AddressCase{"sqlite_semicolon_refused", "SQLite3", "shop", "/tmp/pos.db;Timeout=1", "", "DATABASE"},
        AddressCase{"sqlite_semicolon_after_a_lead_byte_refused", "SQLite3", "shop", "/tmp/pos\x81;Timeout=1", "",
                    "DATABASE"},
        AddressCase{"sqlite_leading_brace_refused", "SQLite3", "{shop", "/tmp/pos.db", "", "SERVER"}),
    [](const auto& row) { return std::string(row.param.label); });

struct DriverCase {
    const char* label;
    std::optional<std::string> setting;
    std::string driver;
};

class DriverNameTest : public ::testing::TestWithParam<DriverCase> {};

TEST_P(DriverNameTest, ComesFromTheSettingElseThePlatformDefault) {
    MapSettings settings;
    if (GetParam().setting) settings.values["ODBC_DRIVER"] = *GetParam().setting;
    EXPECT_EQ(odbc_driver_name(settings), GetParam().driver);
}

#ifdef _WIN32
const char* const kDefaultDriver = "SQL Server";
#else
const char* const kDefaultDriver = "FreeTDS";
#endif

INSTANTIATE_TEST_SUITE_P(Settings, DriverNameTest,
                         ::testing::Values(DriverCase{"set", "SQLite3", "SQLite3"},
                                           DriverCase{"missing", std::nullopt, kDefaultDriver},
                                           DriverCase{"empty", "", kDefaultDriver}),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
