// db_upgrade_pos.exe, the Windows window, under Wine on a display of its own
// against the peer, driven by window_driver.exe as the operator drives it:
// the settings in the Wine registry's 32-bit view, the statements through
// Wine's odbc32, unixODBC and FreeTDS. Run by the Windows build's tests, which
// name the programs, the prefix and the picture, and give the display:
//   DBUP_WINDOW_EXE     db_upgrade_pos.exe
//   DBUP_WINDOW_DRIVER  window_driver.exe
//   DBUP_WINE_RUN       tests/win32/wine_run.sh, which runs them in WINEPREFIX
//   DBUP_SCREENSHOT     where the picture of the window after the upgrade goes (PNG)

#include "background_process.h"
#include "catalogue_lines.h"
#include "procpack/package_format.h"
#include "runtime/codepage.h"
#include "statements.h"
#include "tds_peer.h"
#include "temp_dir.h"
#include "wine_programs.h"
#include "wire_fixture.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

const std::string kMarkerQuery = "batch: " + statements::kMarkerQuery;
const std::string kMarkerInsert = "batch: " + statements::kMarkerInsert;
const std::string kLock = "batch: " + statements::kLockQuery;
const std::string kRelease = "batch: " + statements::kLockRelease;

const char* const kScriptA = "create procedure p_会员 as\r\nselect '会员积分查询'\r\nGO\r\n";
const char* const kScriptB = "create procedure p_tab as\r\n\tselect 1\r\ngo\r\n";
const Lines kScriptBatches{"batch: \ncreate procedure p_会员 as\nselect '会员积分查询'",
                           "batch: \ncreate procedure p_tab as\n\tselect 1"};

Lines join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Lines lines_of(const std::string& output) {
    Lines lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

struct WindowRun {
    WineOutcome driver;   // what window_driver saw, one line each (UTF-8)
    int window_status = -1;
    std::string window_log;
};

class WineWindow : public ::testing::Test {
protected:
    TdsPeer peer;
    TempDir dir;

    void SetUp() override {
        for (const char* name : {"DBUP_WINDOW_EXE", "DBUP_WINDOW_DRIVER", "DBUP_WINE_RUN", "DBUP_SCREENSHOT"})
            ASSERT_FALSE(environment(name).empty()) << name << " is not set: run through the Windows build's tests";
        dir.write("retail/32k/a.sql", to_ansi(kScriptA));
        dir.write("retail/32k/B.sql", to_ansi(kScriptB));
        dir.write("run/db.dat", write_package({{to_ansi("pr_MS_会员.sql"), to_ansi("drop procedure pr_vip\r\ngo\r\n"
                                                                                  "create procedure pr_vip\r\nas\r\nbegin\r\n"
                                                                                  "select '会员积分查询'\r\nend")}}));
        peer.answer_prefix("create procedure pr_vip", PeerAnswer::uncounted());
        for (const auto& [name, value] : {std::pair<std::string, std::string>{"SERVERNAME", peer.server_name()},
                                          {"DATABASE", "pos"},
                                          {"PATH", windows_path(dir.path() / "retail")},
                                          {"ODBC_DRIVER", "FreeTDS"}}) {
            const WineOutcome outcome = set_setting(dir.path(), name, value);
            ASSERT_EQ(outcome.exit_status, 0) << from_ansi(outcome.output);
        }
    }

    // Starts the window in the run directory, waits until it has asked the
    // peer to log in (from then on a click waits behind the connection, which
    // the window makes on its own), and lets the driver work it. The driver
    // writes the picture to `bmp`.
    WindowRun run(const fs::path& bmp) {
        WindowRun result;
        const fs::path log = dir.path() / "window.log";
        BackgroundProcess window(windows_command(dir.path() / "run", shell_quoted(environment("DBUP_WINDOW_EXE"))),
                                 log.string());
        if (wait_for_login())
            result.driver = run_windows(dir.path(), shell_quoted(environment("DBUP_WINDOW_DRIVER")) + " " +
                                                        shell_quoted(windows_path(bmp)));
        result.window_status = window.wait(30);
        result.window_log = read_bytes(log);
        return result;
    }

    bool wait_for_login() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (peer.request_count() == 0) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
};

std::string diagnosis(const WindowRun& run) {
    return "driver:\n" + run.driver.output + "\nwindow:\n" + run.window_log;
}

TEST_F(WineWindow, UpgradeButtonRunsTheWholeUpgradeAndTheWindowShowsItsProgress) {
    const fs::path bmp = dir.path() / "window.bmp";
    const WindowRun result = run(bmp);

    ASSERT_EQ(result.driver.exit_status, 0) << diagnosis(result);
    EXPECT_EQ(result.window_status, 0) << diagnosis(result);
    EXPECT_EQ(lines_of(result.driver.output),
              (Lines{"msgbox [提示] 存储过程重建成功", "msgbox [Corvane商业管理软件] 更新成功！", "lb_2: B.sql完成",
                     "lb_2: B.sql", "lb_2: a.sql完成", "lb_2: a.sql", "cb_1: disabled"}));
    EXPECT_EQ(peer.marker(), "20170521");
    const Lines catalogue = catalogue_lines("00000000", {.statement = [](const std::string& text) { return "batch: " + text; },
                                                         .after_commit = {},
                                                         .rebuild = kScriptBatches});
    const Lines installer{"batch: drop procedure pr_vip",
                          "batch: create procedure pr_vip\r\n with ENCRYPTION as\r\nbegin\r\nselect '会员积分查询'\r\nend"};
    // The disconnect at exit: FreeTDS rolls back the empty transaction that
    // the closing commit opened.
    EXPECT_EQ(peer.transcript(), join({connection_requests("pos"), {kLock, kMarkerQuery, kMarkerInsert, kMarkerQuery},
                                       catalogue, installer, {"tm: begin", "tm: commit and begin", kRelease},
                                       {"tm: rollback and begin"}}));

    const QImage picture(QString::fromStdString(bmp.string()));
    ASSERT_FALSE(picture.isNull()) << diagnosis(result);
    EXPECT_TRUE(picture.save(QString::fromStdString(environment("DBUP_SCREENSHOT")))) << environment("DBUP_SCREENSHOT");
}

TEST_F(WineWindow, RefusedLoginShowsBothMessagesAndLeavesOnlyTheExitButton) {
    peer.refuse_login(18456, "Login failed for user 'vantrel'.");

    const WindowRun result = run(dir.path() / "window.bmp");

    ASSERT_EQ(result.driver.exit_status, 0) << diagnosis(result);
    EXPECT_EQ(result.window_status, 0) << diagnosis(result);
    EXPECT_EQ(lines_of(result.driver.output),
              (Lines{"msgbox [Corvane商业管理软件] 不能连接到数据库！(错误信息：[FreeTDS][SQL Server]Login failed for "
                     "user 'vantrel'.\\n[FreeTDS][SQL Server]Unable to connect to data source)",
                     "msgbox [Corvane商业管理软件] 不能连接到数据库", "cb_1: disabled"}));
    EXPECT_EQ(peer.batches(), Lines{});
}

}  // namespace
