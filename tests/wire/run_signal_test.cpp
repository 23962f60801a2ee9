// An administrator's Ctrl+C, an orchestrator's time-out, a dropped SSH
// session: `dbupgrade run`, `verify` and `backup` get the signal while the
// peer holds back the answer to a statement. The statement is cancelled,
// nothing more reaches the server, the report is written and the command
// exits 128 + the signal. The same signal again at once (coreutils' timeout
// sends two) is the same request; a second signal of another kind ends the
// process at once.

#include "background_process.h"
#include "catalogue_lines.h"
#include "peer_run.h"
#include "procpack/package_format.h"
#include "statements.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// A statement of the first upgrade step, after the marker row was made.
const std::string kMenuInsert =
    "insert into t_sys_menu values ( '3307' , '市调管理' , 'w_market' , 'OTHR' , 'R' , null , '111111' , '0' , '0' , "
    "'0' , '0' , null ) ";
const std::string kBackup = "BACKUP DATABASE [pos] TO DISK = N'/srv/pos.bak' WITH COPY_ONLY, INIT";
const std::string kLostPrefix = "与数据库的连接已断开，升级没有完成，请重新运行本程序。(错误信息：";

struct SignalFixture : PeerRunFixture {
    std::filesystem::path log = run_dir.path() / "log";
    std::filesystem::path report_file = run_dir.path() / "report.json";

    SignalFixture() { run_dir.write("db.dat", write_package({{"pr_MS_a.sql", script_of("pr_a")}})); }

    // `dbupgrade SUBCOMMAND` beside the test, with the fixture's settings and
    // run directory as it takes them; run by `launcher` when one is given.
    BackgroundProcess start(const std::string& subcommand, Lines args, Lines launcher = {}) const {
        Lines command = std::move(launcher);
        command.insert(command.end(), {DBUPGRADE_PATH, subcommand});
        command.insert(command.end(), args.begin(), args.end());
        command.insert(command.end(), {"--settings", settings.string()});
        if (subcommand != "backup") command.insert(command.end(), {"--run-dir", run_dir.path().string()});
        return BackgroundProcess(command, run_dir.path(), log);
    }

    // What the peer received after `text`.
    Lines requests_after(const std::string& text) const {
        const Lines all = peer.transcript();
        const auto at = std::find(all.begin(), all.end(), "batch: " + text);
        return at == all.end() ? Lines{"(never received)"} : Lines(at + 1, all.end());
    }
};

struct SignalCase {
    const char* label;
    std::string subcommand;
    Lines args;
    std::string held;  // the statement that the signal arrives in
    int signal;
    int exit_status;
};

void PrintTo(const SignalCase& row, std::ostream* out) { *out << row.label; }

class StopTest : public SignalFixture, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(StopTest, TheStatementIsCancelledAndNothingFollows) {
    const SignalCase& row = GetParam();
    peer.hold_answer(row.held, 60s);
    BackgroundProcess dbupgrade = start(row.subcommand, row.args);
    ASSERT_TRUE(peer.wait_until_holding(30s)) << read_bytes(log);

    dbupgrade.signal(row.signal);

    EXPECT_EQ(dbupgrade.wait(30), row.exit_status) << read_bytes(log);
    EXPECT_EQ(requests_after(row.held), Lines{"attention"});
    EXPECT_NE(read_bytes(log).find(std::string("dbupgrade was stopped by ") + row.label), std::string::npos)
        << read_bytes(log);
    // The last line says why, as a playbook that keeps standard error reads it.
    EXPECT_NE(read_bytes(log).find("dbupgrade: " + row.subcommand + ": stopped by " + row.label),
              std::string::npos)
        << read_bytes(log);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, StopTest,
    ::testing::Values(SignalCase{"SIGINT", "run", {}, kMenuInsert, SIGINT, 130},
                      SignalCase{"SIGTERM", "verify", {}, statements::kVerifyLockQuery, SIGTERM, 143},
                      SignalCase{"SIGHUP", "backup", {"/srv/pos.bak"}, kBackup, SIGHUP, 129}),
    [](const auto& row) { return row.param.subcommand + "_" + row.param.label; });

// The run stops in the middle of the first step: its marker still names that
// step, the upgrade lock goes with the session, and the report tells it all.
TEST_F(SignalFixture, AStoppedRunWritesItsReportWithoutTheClosingRead) {
    peer.hold_answer(kMenuInsert, 60s);
    BackgroundProcess dbupgrade = start("run", {"--report", report_file.string()});
    ASSERT_TRUE(peer.wait_until_holding(30s)) << read_bytes(log);

    dbupgrade.signal(SIGTERM);

    ASSERT_EQ(dbupgrade.wait(30), 143) << read_bytes(log);
    EXPECT_EQ(peer.marker(), "00000000");
    const json doc = json::parse(read_bytes(report_file));
    EXPECT_EQ(doc["exit_status"], 143);
    EXPECT_EQ(doc["marker_before"], "00000000");
    EXPECT_TRUE(doc["marker_after"].is_null());
    ASSERT_FALSE(doc["failures"].empty());
    const json& stopped = doc["failures"][0];
    EXPECT_EQ(stopped["text"], kMenuInsert);
    EXPECT_EQ(stopped["phase"], "catalogue");
    EXPECT_EQ(stopped["error"], "dbupgrade was stopped by SIGTERM");
    EXPECT_EQ(stopped["connection_lost"], true);
    EXPECT_EQ(doc["reason"], "stopped by SIGTERM");
    EXPECT_EQ(doc["messages"].back()["text"], kLostPrefix + "dbupgrade was stopped by SIGTERM)");
}

TEST_F(SignalFixture, ASecondSignalEndsTheProcessAtOnce) {
    peer.never_answer();  // the login waits for its time-out of 15 s
    BackgroundProcess dbupgrade = start("run", {"--report", report_file.string()});
    for (int i = 0; i < 1000 && peer.connection_count() == 0; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(peer.connection_count(), 1) << read_bytes(log);

    // The first one is taken, and the login goes on until its time-out ...
    dbupgrade.signal(SIGINT);
    std::this_thread::sleep_for(300ms);
    // ... unless a second one comes.
    dbupgrade.signal(SIGTERM);

    EXPECT_EQ(dbupgrade.wait(5), 143) << read_bytes(log);
}

// The playbook stops a run that outlasts run_timeout with coreutils'
// timeout, which sends SIGTERM to the run and then to its process group: the
// run gets it twice within microseconds, and every time it must still write
// its report. Twenty runs, since a race lost only now and then is the fault.
TEST_F(SignalFixture, EveryRunStoppedByThePlaybooksTimeoutWritesItsReport) {
    const std::string create = "create procedure pr_a\r\n with ENCRYPTION as\r\nbegin\r\nselect 1\r\nend";
    peer.set_marker(final_marker());
    peer.hold_answer(create, 60s);
    const Lines timeout{"timeout", "--signal=TERM", "--kill-after=60", "--preserve-status", "2"};

    for (int run = 1; run <= 20; ++run) {
        std::filesystem::remove(report_file);
        BackgroundProcess stopped = start("run", {"--report", report_file.string()}, timeout);
        ASSERT_TRUE(peer.wait_until_holding(30s)) << "run " << run << ": " << read_bytes(log);

        ASSERT_EQ(stopped.wait(30), 143) << "run " << run << ": " << read_bytes(log);
        ASSERT_TRUE(std::filesystem::exists(report_file)) << "run " << run << ": " << read_bytes(log);
        const json doc = json::parse(read_bytes(report_file));
        ASSERT_EQ(doc["exit_status"], 143) << "run " << run;
        ASSERT_FALSE(doc["failures"].empty()) << "run " << run;
        ASSERT_EQ(doc["failures"].back()["text"], create) << "run " << run;
        ASSERT_EQ(doc["reason"], "stopped by SIGTERM") << "run " << run;
    }
}

}  // namespace
