// `dbupgrade run` on a terminal: its progress line on standard error, redrawn
// in place while the peer holds a statement, and standard output byte for
// byte the same as without a terminal. The terminal is a pseudo-terminal
// that script(1) makes; standard output goes to a file past it.

#include "catalogue_lines.h"
#include "peer_run.h"
#include "runtime/codepage.h"
#include "upgrade/step_catalogue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The terminal's bytes with its control characters made visible, for a
// failure message.
std::string visible(const std::string& shown) {
    std::string text;
    for (const char c : shown) {
        if (c == '\r') text += "\\r";
        else if (c == '\x1b') text += "\\e";
        else text += c;
    }
    return text;
}

// The counter in front of a unit: its number (at most the total)
// right-aligned to the width of the run's total.
std::string counter(int number, int total) {
    const std::string of = std::to_string(total);
    const std::string shown = std::to_string(number);
    return "[" + std::string(of.size() - shown.size(), ' ') + shown + "/" + of + "] ";
}

struct RunProgressFixture : PeerRunFixture {
    TempDir terminal;
    std::string held;  // the first statement of the last step, as the peer receives it
    int statements = 0;  // of that step

    RunProgressFixture() {
        const LastStepStatements last = last_step_statements();
        held = from_ansi(last.first);
        statements = last.count;
        peer.set_marker(final_marker());
    }

    // `dbupgrade run` with standard error on a terminal; what the terminal
    // showed goes to `shown`, standard output to the result's `out`.
    ProcessResult run_on_terminal(const Lines& extra, std::string& shown) const {
        const auto out = terminal.path() / "out";
        const auto typescript = terminal.path() / "typescript";
        std::string command = quoted(DBUPGRADE_PATH) + " run --settings " + quoted(settings.string()) + " --run-dir " +
                              quoted(run_dir.path().string());
        for (const std::string& arg : extra) command += " " + arg;
        command += " >" + quoted(out.string());
        ProcessResult result = run_process({"script", "-q", "-e", "-c", command, typescript.string()}, {});
        shown = read_file(typescript);
        result.out = read_file(out);
        return result;
    }
};

TEST_F(RunProgressFixture, TerminalShowsTheTimedUnitInPlaceAndOutputStaysTheSame) {
    peer.hold_answer(held, std::chrono::milliseconds(2600));
    std::string shown;
    const ProcessResult on_terminal = run_on_terminal({}, shown);
    peer.release_held();
    const ProcessResult piped = run();

    ASSERT_EQ(on_terminal.exit_status, piped.exit_status) << shown;
    const std::string unit = "升级步骤 " + final_marker() + "：第 1/" + std::to_string(statements) + " 条语句";
    // Redrawn in place: back to the start of the line, the line erased. The
    // run counts the statements from the last step on and the fixture's one
    // script; it has no package.
    const std::string drawn = "\r\x1b[K" + counter(1, statements + 1) + unit;
    EXPECT_NE(shown.find(drawn), std::string::npos)
        << "looked for " << visible(drawn) << "\non the terminal, which showed:\n" << visible(shown);
    for (const char* seconds : {"（已用 1 秒）", "（已用 2 秒）"})
        EXPECT_NE(shown.find(unit + seconds), std::string::npos)
            << "looked for " << unit + seconds << "\non the terminal, which showed:\n" << visible(shown);
    EXPECT_NE(shown.find("重建脚本 a.sql"), std::string::npos) << shown << "\nOUT:" << on_terminal.out;
    // Cleared at the end: nothing of it stays on the terminal.
    const std::string after = shown.substr(shown.rfind("\r\x1b[K"));
    EXPECT_EQ(after.find("已用"), std::string::npos) << after;
    EXPECT_EQ(after.find("重建脚本"), std::string::npos) << after;
    EXPECT_EQ(on_terminal.out, piped.out);
    // Through a pipe standard error holds only the reason of the exit (no package: 4).
    const Lines err = lines_of(piped.err);
    ASSERT_EQ(err.size(), 1u) << piped.err;
    EXPECT_TRUE(err[0].starts_with("dbupgrade: run: ") && err[0].ends_with(" (exit 4)")) << piped.err;
}

TEST_F(RunProgressFixture, NoProgressKeepsTheTerminalQuiet) {
    std::string shown;
    const ProcessResult result = run_on_terminal({"--no-progress"}, shown);
    EXPECT_EQ(shown.find("\x1b[K"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("升级步骤"), std::string::npos) << shown;
    EXPECT_NE(result.out.find("存储过程重建成功"), std::string::npos) << result.out;
}

// The line was all the operator saw while the login waited: it names the
// server and the database tried, which the message box does not.
TEST_F(RunProgressFixture, AConnectionThatFailsShowedTheServerAndTheDatabaseItTried) {
    peer.refuse_login(18456, "Login failed for user 'vantrel'.");
    std::string shown;
    const ProcessResult result = run_on_terminal({}, shown);

    EXPECT_EQ(result.exit_status, 2) << shown;
    EXPECT_NE(shown.find("正在连接数据库 " + peer.server_name() + "（数据库 pos）"), std::string::npos) << shown;
}

}  // namespace
