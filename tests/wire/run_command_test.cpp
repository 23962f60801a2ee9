// `dbupgrade run` as a process: what the administrator sees and the exit
// status, through the real settings file, run directory and client, against
// the TDS test peer (its marker row changing as the upgrade goes) or a
// loopback port that refuses.

#include "catalogue_lines.h"
#include "loopback_socket.h"
#include "peer_run.h"
#include "procpack/package_format.h"
#include "runtime/ascii_text.h"
#include "runtime/codepage.h"
#include "statements.h"
#include "tds_peer.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the `run` subcommand with every argument given explicitly; fixture tests, whose own run
// supplies the settings, reach this one as ::run.
ProcessResult run(const Lines& args) { return run_subcommand(args); }

TEST(RunCommand, ClosedPortPrintsBothConnectionMessagesAndExitsWithTwo) {
    LoopbackSocket closed;
    // Closing the socket after it took a port leaves the test a port number with nothing listening
    // on it.
    closed.close();
    TempDir dir;
    // The server and port go on one SERVERNAME line, joined by a comma; no PATH line is written.
    const auto settings = dir.write("settings.ini", "SERVERNAME=127.0.0.1," + closed.port() + "\nDATABASE=pos\n");

    const ProcessResult result = run({"--settings", settings.string(), "--run-dir", dir.path().string()});

    // Status 2 is what a failed connection gives, here and for the refused login further down.
    EXPECT_EQ(result.exit_status, 2);
    // The driver's text runs over several lines; each message stays one line.
    const Lines out = lines_of(result.out);
    // Exactly two lines: the detailed message carrying the driver's text, then the short one; a
    // raw line break left in the driver's text would make more.
    ASSERT_EQ(out.size(), 2u) << result.out;
    // rfind from position 0 matches only at the start, so this checks a prefix.
    EXPECT_EQ(out.front().rfind("[Corvane商业管理软件] 不能连接到数据库！(错误信息：[FreeTDS]", 0), 0u) << out.front();
    // The driver's line breaks show as a backslash followed by n, two plain characters, and that
    // keeps the message on one line.
    EXPECT_NE(out.front().find("\\n"), std::string::npos) << out.front();
    EXPECT_EQ(out.front().back(), ')');
    EXPECT_EQ(out.back(), "[Corvane商业管理软件] 不能连接到数据库");
}

// One row of the usage table: the label names the generated test and args follow `run` on the
// command line.
struct UsageCase {
    const char* label;
    Lines args;
};

class RunUsageTest : public ::testing::TestWithParam<UsageCase> {};

// Every row must stop at argument checking: status 1 and an empty standard output, so no
// connection message was printed.
TEST_P(RunUsageTest, BadArgumentsExitWithOneBeforeConnecting) {
    const ProcessResult result = run(GetParam().args);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(lines_of(result.out), Lines{});
}

// The generator turns each label into the test name, so labels must be unique and valid in a test
// name; the backup row's path holds bytes the label marks as beyond GBK.
INSTANTIATE_TEST_SUITE_P(
    Arguments, RunUsageTest,
    ::testing::Values(UsageCase{"unknown_option", {"--procs"}}, UsageCase{"settings_without_file", {"--settings"}},
                      UsageCase{"missing_settings_file", {"--settings", "/nonexistent/settings.ini"}},
                      UsageCase{"missing_run_dir", {"--run-dir", "/nonexistent/run"}},
                      UsageCase{"positional_argument", {"now"}},
                      UsageCase{"backup_path_beyond_gbk", {"--backup-to", "D:\\\xF0\x9F\x98\x80.bak"}},
                      UsageCase{"report_in_missing_directory", {"--report", "/nonexistent/report.json"}}),
    [](const auto& row) { return std::string(row.param.label); });

struct SettingsFileCase {
    const char* label;
    // The missing case makes nothing, so the path simply does not exist.
    void (*make)(const std::filesystem::path& file);  // what stands at the named path
};

class SettingsFileTest : public ::testing::TestWithParam<SettingsFileCase> {};

// Running without it would only end in the driver's "no server" error.
TEST_P(SettingsFileTest, NamedByTheEnvironmentButNotReadableIsNamedAndExitsWithOne) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / "settings.ini";
    // The file, directory or fifo is in place before the process starts.
    GetParam().make(file);

    // The settings path comes only from VANTREL_SETTINGS, with no --settings argument, and the
    // process starts in the temporary directory.
    const ProcessResult result =
        run_dbupgrade({"run"}, ProcessSetup{.directory = dir.path(), .environment = {"VANTREL_SETTINGS=" + file.string()}, .output = {}});

    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
    // Only the prefix, up to the quoted path, is fixed; what follows differs for a missing file, a
    // directory and a fifo.
    EXPECT_EQ(result.err.rfind("dbupgrade: run: settings file '" + file.string() + "': ", 0), 0u) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFileTest,
    ::testing::Values(SettingsFileCase{"missing", [](const std::filesystem::path&) {}},
                      SettingsFileCase{"directory", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); }},
                      SettingsFileCase{"fifo", [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(PeerRunFixture, RefusedLoginExitsWithStatus2AndBothMessages) {
    peer.refuse_login(18456, "Login failed for user 'vantrel'.");

    const ProcessResult result = run();

    // A refused login gives the same status 2 as a closed port.
    EXPECT_EQ(result.exit_status, 2) << result.out << result.err;
    // After a login refusal, the server's own text follows the driver tag and a server tag inside
    // the detailed message.
    EXPECT_NE(result.out.find("[Corvane商业管理软件] 不能连接到数据库！(错误信息：[FreeTDS][SQL Server]Login failed for "
                              "user 'vantrel'."),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("[Corvane商业管理软件] 不能连接到数据库\n"), std::string::npos) << result.out;
    // No batch was recorded, because the login never succeeded.
    EXPECT_EQ(peer.batches(), Lines{});
}

TEST_F(PeerRunFixture, WithoutAMarkerRowUpgradesRebuildsInstallsAndExitsWithZero) {
    // These four bytes are not write_package output, yet the run still ends with the
    // update-success line.
    run_dir.write("db.dat", "@@@@");

    const ProcessResult result = run();

    EXPECT_EQ(result.exit_status, 0) << result.err;
    // The fixture's one script is framed by its name and its completion line, then come the
    // rebuild line and the update line.
    EXPECT_EQ(lines_of(result.out),
              (Lines{"a.sql", "a.sql完成", "[提示] 存储过程重建成功", "[Corvane商业管理软件] 更新成功！"}));
    EXPECT_EQ(peer.marker(), final_marker());
}

TEST_F(PeerRunFixture, FullRunRebuildsGbkScriptsInstallsThePackageAndExitsWithZero) {
    // to_ansi stores the script in the code page, so the run has to read GBK bytes from the
    // install directory.
    install_dir.write("32k/p_a.sql", to_ansi("create procedure p_会员 as\r\nselect 1\r\nGO\r\n"));
    run_dir.write("db.dat", write_package({{"pr_MS_a.sql", script_of("pr_a")}}));

    const ProcessResult result = run();

    EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
    EXPECT_EQ(peer.marker(), final_marker());
    EXPECT_NE(result.out.find("[Corvane商业管理软件] 更新成功！"), std::string::npos) << result.out;
    const Lines batches = peer.batches();
    // Sent once, with CRLF turned into LF, a newline in front and the GO line gone: the text on
    // disk arrives as this exact batch.
    EXPECT_EQ(std::count(batches.begin(), batches.end(), "\ncreate procedure p_会员 as\nselect 1"), 1);
    ASSERT_GE(batches.size(), 5u);
    // Index 4 is the fifth batch; the four before it belong to the connection.
    EXPECT_EQ(batches[4], statements::kLockQuery);  // right after the four batches of the connection
    // At the end of the batches, the entry's drop and its create, which gains a with ENCRYPTION
    // line, come before the lock release.
    EXPECT_EQ(batches[batches.size() - 3], "drop procedure pr_a");
    EXPECT_EQ(batches[batches.size() - 2], "create procedure pr_a\r\n with ENCRYPTION as\r\nbegin\r\nselect 1\r\nend");
    EXPECT_EQ(batches.back(), statements::kLockRelease);
}

// ö and Å have no GBK form: the run directory, PATH and the settings file
// may still be named with them.
TEST_F(PeerRunFixture, FoldersOutsideGbkWorkLikeAnyOther) {
    const std::filesystem::path here = run_dir.path() / "Jörg";
    const std::filesystem::path install = install_dir.path() / "Åsa";
    run_dir.write("Jörg/db.dat", write_package({{"pr_MS_a.sql", script_of("pr_a")}}));
    install_dir.write("Åsa/32k/a.sql", "print 'a'\r\nGO\r\n");
    const auto file = run_dir.write("Jörg/settings.ini", "SERVERNAME=" + peer.server_name() + "\nDATABASE=pos\nPATH=" +
                                                             install.string() + "\n");

    // ::run selects the file-scope helper, which takes the full command line, rather than the
    // fixture's own run.
    const ProcessResult result = ::run({"--settings", file.string(), "--run-dir", here.string()});

    EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
    EXPECT_EQ(lines_of(result.out),
              (Lines{"a.sql", "a.sql完成", "[提示] 存储过程重建成功", "[Corvane商业管理软件] 更新成功！"}));
}

// The operator reads the last line: after a refused entry or a failed script
// batch of the same run it cannot say that the update succeeded.
TEST_F(PeerRunFixture, ARunThatLeftProceduresAsTheyWereEndsSayingWhatDidNotGoThrough) {
    // The bad entry has no create, and the c entry has text after its GO line, so two entries are
    // refused; together with the failing print batch, that is the 2 and the 1 in the closing line.
    run_dir.write("db.dat", write_package({{"pr_MS_a.sql", script_of("pr_a")}, {"pr_MS_bad.sql", "select 1"},
                                           {"pr_MS_c.sql", script_of("pr_c") + "\r\nGO\r\nselect 2\r\n"}}));
    peer.answer_exact("\nprint 'a'", PeerAnswer::fail(2812, "找不到存储过程 'a'。"));

    const ProcessResult result = run();

    EXPECT_EQ(result.exit_status, 4) << result.out << result.err;
    const Lines out = lines_of(result.out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(),
              "[Corvane商业管理软件] 更新未全部完成：2 个存储过程或触发器没有更新，1 个脚本批处理失败，见前面的消息。");
    EXPECT_EQ(result.out.find("更新成功"), std::string::npos) << result.out;
    const Lines batches = peer.batches();
    // Not even a drop of pr_c reaches the peer, so the entry is refused before anything of it is
    // sent.
    EXPECT_TRUE(std::none_of(batches.begin(), batches.end(),
                             [](const std::string& batch) { return batch.find("pr_c") != std::string::npos; }))
        << "an entry with text after its GO line is not sent";
}

TEST_F(PeerRunFixture, UnrecognisedMarkerIsResetAndExitsWithThree) {
    run_dir.write("db.dat", "@@@@");
    // An unrecognised marker gives status 3; the output still ends with the update-success line,
    // and the marker is written back as eight zeros.
    peer.set_marker("20201126");

    const ProcessResult result = run();

    EXPECT_EQ(result.exit_status, 3);
    EXPECT_EQ(lines_of(result.out), (Lines{"[提示] 数据库升级程序不全，升级操作被中断。重新升级一次",
                                           "[Corvane商业管理软件] 更新成功！"}));
    EXPECT_EQ(peer.marker(), "00000000");
}

TEST_F(PeerRunFixture, MissingPackageExitsWithFourUnlessProceduresAreLeftOut) {
    // No package is written here; with the marker already final, only the missing package can fail
    // the run.
    peer.set_marker(final_marker());

    const ProcessResult with_procs = run();
    EXPECT_EQ(with_procs.exit_status, 4);
    EXPECT_EQ(lines_of(with_procs.out).back(), "[Corvane商业管理软件] 数据库升级程序不全，升级操作被中断。");

    // With --no-procs the missing package costs nothing: status 0, and no update-success line is
    // printed.
    const ProcessResult without_procs = run({"--no-procs"});
    EXPECT_EQ(without_procs.exit_status, 0);
    EXPECT_EQ(lines_of(without_procs.out), (Lines{"a.sql", "a.sql完成", "[提示] 存储过程重建成功"}));
}

// How a run that does not stop at the connection ends, and the line that says
// why. A run that stops exits with its own status; otherwise an interrupted
// upgrade (3) goes before procedures not all rebuilt (4).
struct ExitCase {
    const char* label;
    void (*arrange)(PeerRunFixture&);
    Lines extra_args;
    int exit_status;
    // Matched as a prefix of any one output line, so long server texts need only their start.
    std::string line;  // a line of the output, from its start
};

class ExitStatusTest : public PeerRunFixture, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitStatusTest, NamesTheFaultAndExitsWithItsStatus) {
    run_dir.write("db.dat", write_package({{"pr_MS_a.sql", script_of("pr_a")}}));
    // arrange runs after the default one-entry package is written, so it may replace or remove
    // that package.
    GetParam().arrange(*this);

    const ProcessResult result = run(GetParam().extra_args);

    EXPECT_EQ(result.exit_status, GetParam().exit_status) << result.out << result.err;
    const Lines out = lines_of(result.out);
    const std::string& expected = GetParam().line;
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [&](const std::string& line) { return line.rfind(expected, 0) == 0; }))
        << result.out;
}

// The connection sends four batches of its own before the marker query.
constexpr int kConnectionBatches = 4;

void bad_entry(PeerRunFixture& f) {
    // Overwrites the default package with one whose second entry has no create statement.
    f.run_dir.write("db.dat", write_package({{"pr_MS_a.sql", script_of("pr_a")}, {"pr_MS_bad.sql", "select 1"}}));
}

// In these rows, statuses 5 come from runs that stop, 4 from runs that go on with something not
// done, and 3 wins over 4 when both apply.
INSTANTIATE_TEST_SUITE_P(
    Faults, ExitStatusTest,
    ::testing::Values(
        ExitCase{"marker_query_refused",
                 [](PeerRunFixture& f) {
                     f.peer.answer_exact(statements::kMarkerQuery, PeerAnswer::fail(208, "对象名 't_sys_system' 无效。"));
                 },
                 {}, 5, "[Corvane商业管理软件] 读取数据库版本失败，升级操作被中断。(错误信息：[FreeTDS][SQL Server]对象名"},
        ExitCase{"dry_run_marker_query_refused",
                 [](PeerRunFixture& f) {
                     // A dry run still sends the marker query, so its refusal stops the run with
                     // 5.
                     f.peer.answer_exact(statements::kMarkerQuery, PeerAnswer::fail(208, "对象名 't_sys_system' 无效。"));
                 },
                 {"--dry-run"}, 5, "[Corvane商业管理软件] 读取数据库版本失败，升级操作被中断。"},
        ExitCase{"connection_lost_mid_step",
                 [](PeerRunFixture& f) {
                     f.peer.set_marker(final_marker());
                     // the lock query, two marker reads, then the third statement of the step
                     f.peer.close_at_batch(kConnectionBatches + 1 + 2 + 3);
                 },
                 {"--no-procs"}, 5, "[Corvane商业管理软件] 与数据库的连接已断开，升级没有完成，请重新运行本程序。"},
        ExitCase{"entry_rejected", bad_entry, {}, 4, "[Corvane商业管理软件] pr_MS_bad.sql 语法错误！"},
        ExitCase{"script_batch_failed",
                 [](PeerRunFixture& f) { f.peer.answer_exact("\nprint 'a'", PeerAnswer::fail(2812, "找不到存储过程 'a'。")); },
                 {"--no-procs"}, 4, "[提示] 存储过程重建完成，1 个批处理失败"},
        ExitCase{"script_directory_missing",
                 [](PeerRunFixture& f) { std::filesystem::remove_all(f.install_dir.path() / "32k"); },
                 {"--no-procs"}, 4, "[提示] 存储过程重建失败：找不到脚本目录"},
        ExitCase{"package_is_a_fifo",
                 [](PeerRunFixture& f) {
                     std::filesystem::remove(f.run_dir.path() / "db.dat");
                     // A fifo where the package should be ends like a missing package, with status
                     // 4 and the same line.
                     ASSERT_EQ(::mkfifo((f.run_dir.path() / "db.dat").c_str(), 0600), 0);
                 },
                 {}, 4, "[Corvane商业管理软件] 数据库升级程序不全，升级操作被中断。"},
        // A server text of two lines stays on the message's one line.
        ExitCase{"create_failed",
                 [](PeerRunFixture& f) {
                     // The server's CRLF comes out as an escaped \n alone, so the two server lines
                     // stay on one message line.
                     f.peer.answer_prefix("create procedure pr_a", PeerAnswer::fail(207, "列名 'x' 无效。\r\n第二行"));
                 },
                 {}, 4, "[Corvane商业管理软件] 更新失败！(错误信息：[FreeTDS][SQL Server]列名 'x' 无效。\\n第二行)"},
        ExitCase{"interrupted_before_rejected",
                 [](PeerRunFixture& f) {
                     f.peer.set_marker("20201126");
                     // Both the interrupted marker and the refused entry are arranged, and 3 is
                     // expected, which shows that precedence.
                     bad_entry(f);
                 },
                 {}, 3, "[提示] 数据库升级程序不全，升级操作被中断。重新升级一次"}),
    [](const auto& row) { return std::string(row.param.label); });

bool changes_something(const std::string& batch) {
    // Lowercasing makes the verbs case-blind; a match only counts at the start of the batch. For
    // example, "\nPRINT 'a'" lowers to "\nprint 'a'" and matches, while "select 1" matches
    // nothing.
    const std::string lower = lower_ascii(batch);
    for (const char* verb : {"insert", "update", "alter", "create", "drop", "\nprint"})
        if (lower.rfind(verb, 0) == 0) return true;
    return false;
}

bool holds(const Lines& lines, const std::string& line) {
    // The match is on a whole line only, not on part of one.
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(PeerRunFixture, DryRunPrintsWhatARunSendsAndSendsNothingButTheMarkerQuery) {
    peer.set_marker(final_marker());
    run_dir.write("db.dat", write_package({{"pr_MS_a.sql", script_of("pr_a")}, {"pr_MS_bad.sql", "select 1"}}));

    const ProcessResult without_procs = run({"--dry-run", "--no-procs"});
    const ProcessResult with_procs = run({"--dry-run"});

    EXPECT_EQ(without_procs.exit_status, 0) << without_procs.err;
    const Lines out = lines_of(without_procs.out);
    // At least four lines, because the first three and the last are checked by position.
    ASSERT_GE(out.size(), 4u);
    // The lock is shown, not taken, and so is its release at the end.
    EXPECT_EQ(out[0], "select, not sent: " + statements::kLockQuery);
    EXPECT_EQ(out[1], "marker: \"" + final_marker() + "\"");
    EXPECT_EQ(out[2], "entry step: " + final_marker());
    EXPECT_EQ(out.back(), "exec: " + statements::kLockRelease);
    // The script's one batch between the lines that frame the file.
    const auto script = std::find(out.begin(), out.end(), "a.sql");
    ASSERT_NE(script, out.end());
    // std::min keeps the range inside the output if fewer than three lines follow the script name;
    // the batch's leading newline shows as escaped \n.
    EXPECT_EQ(Lines(script, std::min(script + 3, out.end())), (Lines{"a.sql", "exec: \\nprint 'a'", "a.sql完成"}));
    EXPECT_TRUE(holds(out, "autocommit: on") && holds(out, "autocommit: off"));
    // With --no-procs, no package statement is printed.
    EXPECT_FALSE(holds(out, "exec: drop procedure pr_a"));

    EXPECT_EQ(with_procs.exit_status, 0) << with_procs.err;
    const Lines procs = lines_of(with_procs.out);
    EXPECT_TRUE(holds(procs, "exec: drop procedure pr_a"));
    EXPECT_TRUE(holds(procs, "exec: create procedure pr_a\\r\\n with ENCRYPTION as\\r\\nbegin\\r\\nselect 1\\r\\nend"));
    // The dry run still checks each entry and prints the refusal of the bad one, yet it exits 0.
    EXPECT_TRUE(holds(procs, "[Corvane商业管理软件] pr_MS_bad.sql 语法错误！"));

    const Lines batches = peer.batches();
    // Across both dry runs the peer received no batch that changes anything, and the marker stays
    // where it was set.
    EXPECT_EQ(std::count_if(batches.begin(), batches.end(), changes_something), 0);
    EXPECT_EQ(peer.marker(), final_marker());
}

}  // namespace
