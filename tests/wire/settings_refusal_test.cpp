// Settings that cannot name the store, as a hand-edited file or a generated
// inventory writes them, and the same values given as options: each is
// refused before anything reaches the server, named, with exit 1, since a
// retry cannot mend it. And options that name the store run as a settings
// file does.

#include "peer_run.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <regex>

namespace {

struct RefusalCase {
    const char* label;
    std::string settings;  // the file's content, "@" standing for the peer's SERVERNAME; unused with options
    Lines options;         // the settings as options, "@" as in the file; none: the file
    std::string message;   // what standard error says
};

void PrintTo(const RefusalCase& row, std::ostream* out) { *out << row.label; }

std::string with_peer(std::string text, const TdsPeer& peer) {
    return std::regex_replace(text, std::regex("@"), peer.server_name());
}

class SettingsRefusalTest : public PeerRunFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SettingsRefusalTest, IsRefusedBeforeAnythingIsSentWithStatusOne) {
    Lines args{"--run-dir", run_dir.path().string()};
    if (GetParam().options.empty()) {
        const std::filesystem::path file = run_dir.write("store.ini", with_peer(GetParam().settings, peer));
        args.insert(args.end(), {"--settings", file.string()});
    }
    for (const std::string& option : GetParam().options) args.push_back(with_peer(option, peer));

    const ProcessResult result = run_subcommand(args);

    EXPECT_EQ(result.exit_status, 1) << result.out << result.err;
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    EXPECT_EQ(peer.request_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, SettingsRefusalTest,
    ::testing::Values(
        // store_database "pos\nSERVERNAME=<another store's server>" through the playbook's template
        RefusalCase{"value_naming_another_server", "SERVERNAME=@\nDATABASE=pos\nSERVERNAME=192.0.2.7\n", {},
                    "store.ini', line 3: SERVERNAME given twice (first on line 1)"},
        RefusalCase{"section_header", "SERVERNAME=@\n[x]\nDATABASE=pos\n", {},
                    "store.ini', line 2: a section header; the settings take no sections"},
        RefusalCase{"continuation_line", "SERVERNAME=@\nDATABASE=pos\n  other\n", {},
                    "store.ini', line 3: an indented line, which could be read as continuing the value before it"},
        RefusalCase{"other_line", "SERVERNAME=@\nDATABASE pos\n", {},
                    "store.ini', line 2: neither NAME=value, a comment nor a blank line"},
        RefusalCase{"empty_file", "", {}, "store.ini': SERVERNAME is missing"},
        RefusalCase{"empty_database", "SERVERNAME=@\nDATABASE=\n", {}, "store.ini', line 2: DATABASE is empty"},
        RefusalCase{"server_the_driver_cannot_take", "SERVERNAME=@;x\nDATABASE=pos\n", {},
                    "store.ini', line 1: SERVERNAME holds ';', which the ODBC driver cannot take in a server's name"},
        RefusalCase{"options_and_a_settings_file",
                    "",
                    {"--server", "@", "--database", "pos", "--settings", "store.ini"},
                    "run: --settings and --server, --database, --path, --odbc-driver exclude each other"},
        RefusalCase{"server_without_database", "", {"--server", "@"}, "run: option --database: DATABASE is missing"},
        RefusalCase{"path_without_server", "", {"--path", "/opt/retail"}, "run: option --server: SERVERNAME is missing"},
        RefusalCase{"line_break_in_database_option",
                    "",
                    {"--server", "@", "--database", "pos\nSERVERNAME=192.0.2.7"},
                    "run: option --database: DATABASE holds the control character 0x0A"}),
    [](const auto& row) { return std::string(row.param.label); });

// The commands that connect take their settings the same way.
TEST_F(PeerRunFixture, VerifyAndBackupRefuseAFileThatNamesAKeyTwice) {
    run_dir.write("settings.ini", "SERVERNAME=" + peer.server_name() + "\nDATABASE=pos\nDATABASE=other\n");
    for (const Lines& call : {Lines{"verify", "--run-dir", run_dir.path().string()}, Lines{"backup", "D:\\pos.bak"}}) {
        const ProcessResult result = command(call[0], Lines(call.begin() + 1, call.end()));
        EXPECT_EQ(result.exit_status, 1) << call[0] << ": " << result.out << result.err;
        EXPECT_NE(result.err.find("line 3: DATABASE given twice (first on line 2)"), std::string::npos) << result.err;
    }
    EXPECT_EQ(peer.request_count(), 0u);
}

struct ValueCase {
    const char* label;
    const char* name;    // as the file names it
    const char* option;  // as the command line names it
    std::string value;   // one a file line can hold
    std::string problem;
};

void PrintTo(const ValueCase& row, std::ostream* out) { *out << row.label; }

class OptionValueTest : public PeerRunFixture, public ::testing::WithParamInterface<ValueCase> {};

// One rule for a value, wherever it comes from.
TEST_P(OptionValueTest, IsRefusedAsAnOptionAsInASettingsFile) {
    const ValueCase& row = GetParam();
    const std::string server = std::string(row.name) == "SERVERNAME" ? row.value : peer.server_name();
    const std::string database = std::string(row.name) == "DATABASE" ? row.value : "pos";
    const std::filesystem::path file =
        run_dir.write("store.ini", "SERVERNAME=" + server + "\nDATABASE=" + database + "\n");

    const ProcessResult from_file = run_subcommand({"--settings", file.string(), "--dry-run"});
    const ProcessResult from_options = run_subcommand({"--server", server, "--database", database, "--dry-run"});

    EXPECT_EQ(from_file.exit_status, 1) << from_file.err;
    EXPECT_EQ(from_options.exit_status, 1) << from_options.err;
    EXPECT_NE(from_file.err.find(row.problem), std::string::npos) << from_file.err;
    EXPECT_NE(from_options.err.find(row.problem), std::string::npos) << from_options.err;
    EXPECT_EQ(peer.request_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Values, OptionValueTest,
    ::testing::Values(
        ValueCase{"open_brace", "SERVERNAME", "--server", "shop{1", "SERVERNAME holds '{', which the ODBC driver"},
        ValueCase{"close_brace", "SERVERNAME", "--server", "shop}1", "SERVERNAME holds '}', which the ODBC driver"},
        ValueCase{"semicolon", "SERVERNAME", "--server", "shop;PORT=1", "SERVERNAME holds ';', which the ODBC driver"},
        ValueCase{"tab_inside", "DATABASE", "--database", "po\ts", "DATABASE holds the control character 0x09"},
        ValueCase{"escape", "SERVERNAME", "--server", "shop\x1b[8m", "SERVERNAME holds the control character 0x1B"},
        ValueCase{"empty", "DATABASE", "--database", "", "DATABASE is empty"},
        ValueCase{"outside_gbk", "DATABASE", "--database", "jörg😀",
                  "the database name 'jörg😀' of the settings holds a character that GBK cannot hold"}),
    [](const auto& row) { return std::string(row.param.label); });

// The values as options in place of a settings file: the run logs into the
// server and database given, replays the scripts of the PATH given, and its
// report names what it used.
TEST_F(PeerRunFixture, OptionsNameTheStoreAsASettingsFileDoes) {
    const std::filesystem::path report = run_dir.path() / "report.json";

    const ProcessResult result = run_subcommand(
        {"--server", peer.server_name(), "--database", "pos", "--path", install_dir.path().string(), "--odbc-driver",
         "FreeTDS", "--run-dir", run_dir.path().string(), "--no-procs", "--report", report.string()});

    EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
    const Lines batches = peer.batches();
    ASSERT_GE(batches.size(), kConnectionBatches.size());
    EXPECT_EQ(Lines(batches.begin(), batches.begin() + kConnectionBatches.size()), kConnectionBatches);
    EXPECT_NE(std::find(batches.begin(), batches.end(), "\nprint 'a'"), batches.end()) << "the script of --path";
    const nlohmann::json doc = nlohmann::json::parse(read_bytes(report));
    EXPECT_EQ(doc["server"], peer.server_name());
    EXPECT_EQ(doc["database"], "pos");
}

}  // namespace
