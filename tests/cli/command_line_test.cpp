// The conventions of a command line that scripts and people expect of
// `dbupgrade`: --version, help for each subcommand, --name=value, and a
// reason line at the end of every failure.

#include "dbupgrade_process.h"
#include "procpack/package_format.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

const std::string kScript = "drop procedure pr_a\r\ngo\r\ncreate procedure pr_a\r\nas\r\nbegin\r\nselect 1\r\nend\r\n";

std::string last_line(const std::string& text) {
    const Lines lines = lines_of(text);
    return lines.empty() ? std::string() : lines.back();
}

// The version a run writes into its report is the one --version prints. A
// login to a closed port fails at once, and the run still reports.
TEST(Version, IsPrintedByBothSpellingsAndIsTheReportsVersion) {
    TempDir dir;
    dir.write("settings.ini", "SERVERNAME=127.0.0.1,1\nDATABASE=pos\n");
    const ProcessResult run = run_dbupgrade({"run", "--settings", "settings.ini", "--report", "r.json"}, dir.path());
    ASSERT_EQ(run.exit_status, 2) << run.err;
    const std::string version = nlohmann::json::parse(read_bytes(dir.path() / "r.json"))["version"];

    for (const char* spelling : {"--version", "version"}) {
        const ProcessResult result = run_dbupgrade({spelling});
        EXPECT_EQ(result.exit_status, 0) << spelling;
        EXPECT_EQ(result.out, "dbupgrade " + version + "\n") << spelling;
        EXPECT_EQ(result.err, "") << spelling;
    }
}

class SubcommandHelp : public ::testing::TestWithParam<const char*> {};

// Every option the synopsis shows is explained in the options; the help ends
// with the exit statuses; `help CMD` says the same.
TEST_P(SubcommandHelp, ExplainsEachOptionAndTheExitStatusesAndHelpCmdIsTheSame) {
    const ProcessResult help = run_dbupgrade({GetParam(), "--help"});
    ASSERT_EQ(help.exit_status, 0) << help.err;
    const std::string synopsis = lines_of(help.out).front();
    const std::regex option(R"(\[(--?[a-z-]+))");
    for (std::sregex_iterator it(synopsis.begin(), synopsis.end(), option), end; it != end; ++it)
        EXPECT_NE(help.out.find("\n  " + (*it)[1].str() + " "), std::string::npos) << (*it)[1] << "\n" << help.out;
    EXPECT_NE(help.out.find("exit status"), std::string::npos) << help.out;

    const ProcessResult help_cmd = run_dbupgrade({"help", GetParam()});
    EXPECT_EQ(help_cmd.exit_status, 0);
    EXPECT_EQ(help_cmd.out, help.out);
}

INSTANTIATE_TEST_SUITE_P(Subcommands, SubcommandHelp,
                         ::testing::Values("run", "backup", "verify", "pack", "list", "unpack", "prepare", "check",
                                           "summary"));

// The commands that connect say where their settings come from.
TEST(SubcommandHelp, NamesTheSourcesOfTheSettingsAndTheValuesOfDbms) {
    for (const char* command : {"run", "verify", "backup"}) {
        const std::string out = run_dbupgrade({"help", command}).out;
        for (const char* source : {"--settings FILE", "VANTREL_SETTINGS", "/etc/vantrel/settings.ini"})
            EXPECT_NE(out.find(source), std::string::npos) << command << ": " << source;
    }
    EXPECT_NE(run_dbupgrade({"help", "check"}).out.find("MSS (the default) or ODBC"), std::string::npos);
}

TEST(SubcommandHelp, HelpOfAnUnknownSubcommandIsBadUsage) {
    const ProcessResult result = run_dbupgrade({"help", "bogus"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
}

// --name=value is --name value; a value may itself hold '=' or be empty.
TEST(OptionValues, NameEqualsValueIsTheSameAsNameThenValue) {
    TempDir dir;
    dir.write("db.dat", write_package({{"pr_MS_a.sql", kScript}, {"pr_ANY5.sql", "x"}}));
    const auto in_dir = [&dir](const Lines& args) { return run_dbupgrade(args, dir.path()); };

    EXPECT_EQ(in_dir({"check", "db.dat", "--dbms=ODBC"}).out, in_dir({"check", "db.dat", "--dbms", "ODBC"}).out);
    EXPECT_EQ(in_dir({"check", "--dbms=mss", "db.dat"}).out, "1 of 2 entries are meant for mss; 0 failed\n");
    EXPECT_NE(in_dir({"check", "db.dat", "--dbms=a=b"}).err.find("unknown kind 'a=b'"), std::string::npos);
    EXPECT_NE(in_dir({"check", "db.dat", "--dbms="}).err.find("unknown kind ''"), std::string::npos);

    const ProcessResult settings = in_dir({"run", "--settings=nowhere.ini"});
    EXPECT_EQ(settings.exit_status, 1);
    EXPECT_NE(settings.err.find("nowhere.ini"), std::string::npos) << settings.err;

    dir.write("r.json", R"({"tool": "dbupgrade", "server": "s", "database": "d", "exit_status": 0})");
    const ProcessResult summary = in_dir({"summary", "--csv=out.csv", "r.json"});
    EXPECT_EQ(summary.exit_status, 0) << summary.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "out.csv"));

    const ProcessResult twice = in_dir({"check", "db.dat", "--dbms=MSS", "--dbms", "ODBC"});
    EXPECT_EQ(twice.exit_status, 1);
    EXPECT_EQ(twice.err.rfind("usage: dbupgrade check FILE", 0), 0u) << twice.err;
    EXPECT_EQ(last_line(twice.err), "dbupgrade: check: option --dbms given twice (see 'dbupgrade help check') (exit 1)");
}

struct FailureCase {
    const char* label;
    Lines args;
    int exit_status;
    std::string out;     // standard output, as it was before the reason line came
    std::string reason;  // the last line of standard error, before " (exit N)"
};

void PrintTo(const FailureCase& row, std::ostream* out) { *out << row.label; }

class ReasonLine : public ::testing::TestWithParam<FailureCase> {};

// A script that keeps only standard error still learns why; standard output
// stays the window's transcript.
TEST_P(ReasonLine, EndsEveryFailure) {
    TempDir dir;
    dir.write("db.dat", write_package({{"pr_MS_a.sql", kScript}, {"pr_MS_bad.sql", "select 1"}}));
    dir.write("r.json", R"({"tool": "dbupgrade", "server": "s", "database": "d", "exit_status": 4})");

    const ProcessResult result = run_dbupgrade(GetParam().args, dir.path());

    EXPECT_EQ(result.exit_status, GetParam().exit_status) << result.err;
    EXPECT_EQ(result.out, GetParam().out);
    EXPECT_EQ(last_line(result.err), GetParam().reason + " (exit " + std::to_string(GetParam().exit_status) + ")")
        << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ReasonLine,
    ::testing::Values(
        FailureCase{"pack_no_directory", {"pack", "nowhere"}, 1, "[Corvane商业管理软件] 找不到脚本目录：nowhere/\n",
                    "dbupgrade: pack: 找不到脚本目录：nowhere/"},
        FailureCase{"pack_unknown_option",
                    {"pack", "src", "--bogus"},
                    1,
                    "",
                    "dbupgrade: pack: unknown option --bogus (see 'dbupgrade help pack')"},
        FailureCase{"list_missing_file", {"list", "商品.dat"}, 1, "", "dbupgrade: list: 商品.dat: not found"},
        FailureCase{"unpack_without_directory",
                    {"unpack", "db.dat"},
                    1,
                    "",
                    "dbupgrade: unpack: -C DIR names no directory (see 'dbupgrade help unpack')"},
        FailureCase{"prepare_missing", {"prepare", "nowhere.sql"}, 1, "", "dbupgrade: prepare: nowhere.sql: not found"},
        FailureCase{"check_failed",
                    {"check", "db.dat"},
                    1,
                    "pr_MS_bad.sql: no \"create \" within the first 200 bytes; put the drop statement, a line GO and "
                    "the create statement at the top of the script\n2 of 2 entries are meant for MSS; 1 failed\n",
                    "dbupgrade: check: 1 of 2 entries cannot be prepared by the installer"},
        FailureCase{"summary_not_all_done",
                    {"summary", "r.json"},
                    9,
                    "r  s  d  - → -  4 procedures not all rebuilt  not verified\n"
                    "1 家门店：0 家完成，0 家需要重试，1 家需要处理\n",
                    "dbupgrade: summary: 1 of 1 stores are not done"}),
    [](const auto& row) { return std::string(row.param.label); });

// Why preparation refused a script is preparation's own text; the line
// carries it, whatever it says.
TEST(ReasonLine, CarriesWhyPreparationRefusedTheScript) {
    TempDir dir;
    dir.write("bad.sql", "create procedure pr_a as begin end");
    const ProcessResult result = run_dbupgrade({"prepare", "bad.sql"}, dir.path());
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(std::regex_match(result.err, std::regex("dbupgrade: prepare: bad\\.sql: .*go.* \\(exit 1\\)\n")))
        << result.err;
}

// A full disk on standard output: the list is not whole, and the reason says so.
TEST(ReasonLine, NamesAnOutputThatCouldNotBeWritten) {
    TempDir dir;
    dir.write("db.dat", write_package({{"pr_MS_a.sql", kScript}}));
    dir.write("pr_a.sql", kScript);
    for (const Lines& args : {Lines{"list", "db.dat"}, Lines{"prepare", "pr_a.sql"}}) {
        const ProcessResult result =
            run_dbupgrade(args, ProcessSetup{.directory = dir.path(), .environment = {}, .output = "/dev/full"});
        EXPECT_EQ(result.exit_status, 1) << args.front();
        EXPECT_EQ(result.err, "dbupgrade: " + args.front() + ": cannot write standard output (exit 1)\n");
    }
}

}  // namespace
