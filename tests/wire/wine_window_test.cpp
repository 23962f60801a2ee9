// db_upgrade_pos.exe, the Windows window, under Wine on a display of its own
// against the peer, driven by window_driver.exe as the operator drives it:
// the settings in the Wine registry's 32-bit view, the statements through
// Wine's odbc32, unixODBC and FreeTDS. Run by the Windows build's tests, which
// name the programs, the prefix and the picture, and give the display:
//   DBUP_WINDOW_EXE     db_upgrade_pos.exe
//   DBUP_WINDOW_DRIVER  window_driver.exe
//   DBUP_WINE_RUN       tests/win32/wine_run.sh, which runs them in WINEPREFIX
//   DBUP_SCREENSHOT     where the picture of the window after the upgrade goes (PNG)
//   DBUP_RUNNING_SCREENSHOT  where the picture of the window in the middle of a run goes (PNG)
//   DBUP_FAILED_SCREENSHOT   where the picture of the window after a refused login goes (PNG)

#include "catalogue_lines.h"
#include "background_process.h"
#include "runtime/codepage.h"
#include "upgrade/step_catalogue.h"
#include "wine_fixture.h"
#include "wine_programs.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct WindowRun {
    ProcessResult driver;  // what window_driver saw, one line each (UTF-8)
    int window_status = -1;
    std::string window_log;
};

std::string diagnosis(const WindowRun& run) {
    return "driver:\n" + run.driver.out + run.driver.err + "\nwindow:\n" + run.window_log;
}

class WineWindow : public WineFixture {
protected:
    void SetUp() override {
        for (const char* name : {"DBUP_WINDOW_EXE", "DBUP_WINDOW_DRIVER", "DBUP_SCREENSHOT", "DBUP_RUNNING_SCREENSHOT",
                                 "DBUP_FAILED_SCREENSHOT"})
            ASSERT_FALSE(environment(name).empty()) << name << " is not set: run through the Windows build's tests";
        WineFixture::SetUp();
    }

    // Starts the window in the run directory, waits until it has asked the
    // peer to log in (from then on a click waits behind the connection, which
    // the window makes on its own), and lets the driver work it. The driver
    // writes the picture to `bmp`, and with `midrun` the one in the middle of
    // the click's run.
    WindowRun run(const fs::path& bmp, const fs::path& midrun = {}) {
        WindowRun result;
        const fs::path log = dir.path() / "window.log";
        BackgroundProcess window(windows_command({environment("DBUP_WINDOW_EXE")}), run_directory(), log);
        std::vector<std::string> driver{environment("DBUP_WINDOW_DRIVER"), windows_path(bmp)};
        if (!midrun.empty()) driver.push_back(windows_path(midrun));
        if (wait_for_login()) result.driver = run_windows(dir.path(), driver);
        result.window_status = window.wait(30);
        result.window_log = read_bytes(log);
        return result;
    }

    bool wait_for_login() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (peer.request_count() == 0) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
};

TEST_F(WineWindow, UpgradeButtonRunsTheWholeUpgradeAndTheWindowShowsItsProgress) {
    const fs::path bmp = dir.path() / "window.bmp";
    const WindowRun result = run(bmp);

    ASSERT_EQ(result.driver.exit_status, 0) << diagnosis(result);
    EXPECT_EQ(result.window_status, 0) << diagnosis(result);
    EXPECT_EQ(lines_of(result.driver.out),
              (Lines{"msgbox [提示] 存储过程重建成功", "msgbox [Corvane商业管理软件] 更新成功！", "lb_2: B.sql完成",
                     "lb_2: B.sql", "lb_2: a.sql完成", "lb_2: a.sql", "cb_1: disabled", "st_status: 升级完成",
                     "hpb_progress: full, normal"}));
    EXPECT_EQ(peer.marker(), final_marker());
    // The same stream as from dbupgrade.exe: one engine behind both.
    EXPECT_EQ(peer.transcript(), whole_run());

    const QImage picture(QString::fromStdString(bmp.string()));
    ASSERT_FALSE(picture.isNull()) << diagnosis(result);
    EXPECT_TRUE(picture.save(QString::fromStdString(environment("DBUP_SCREENSHOT")))) << environment("DBUP_SCREENSHOT");
}

// The server works on one statement for seconds: the window's own status
// line counts them, its bar stands at that statement, and the window paints.
TEST_F(WineWindow, StatusLineCountsTheSecondsOfAStatementTheServerHolds) {
    peer.set_marker(final_marker());
    const auto [first, statements] = last_step_statements();
    const std::string held = from_ansi(first);
    peer.hold_answer(held, std::chrono::seconds(4));
    const fs::path midrun = dir.path() / "running.bmp";

    const WindowRun result = run(dir.path() / "window.bmp", midrun);

    ASSERT_EQ(result.driver.exit_status, 0) << diagnosis(result);
    const std::string unit = "status: 升级步骤 " + final_marker() + "：第 1/" + std::to_string(statements) + " 条语句";
    const Lines seen = lines_of(result.driver.out);
    for (const char* second : {"（已用 1 秒） | bar: 1", "（已用 2 秒） | bar: 1"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), unit + second), seen.end()) << diagnosis(result);
    EXPECT_EQ(peer.marker(), final_marker());

    const QImage picture(QString::fromStdString(midrun.string()));
    ASSERT_FALSE(picture.isNull()) << diagnosis(result);
    EXPECT_TRUE(picture.save(QString::fromStdString(environment("DBUP_RUNNING_SCREENSHOT"))))
        << environment("DBUP_RUNNING_SCREENSHOT");
}

// Once the boxes are closed, the window still says that it could not connect.
TEST_F(WineWindow, RefusedLoginShowsBothMessagesAndLeavesOnlyTheExitButtonUnderARedEnd) {
    peer.refuse_login(18456, "Login failed for user 'vantrel'.");
    const fs::path bmp = dir.path() / "window.bmp";

    const WindowRun result = run(bmp);

    ASSERT_EQ(result.driver.exit_status, 0) << diagnosis(result);
    EXPECT_EQ(result.window_status, 0) << diagnosis(result);
    EXPECT_EQ(lines_of(result.driver.out),
              (Lines{"msgbox [Corvane商业管理软件] 不能连接到数据库！(错误信息：[FreeTDS][SQL Server]Login failed for "
                     "user 'vantrel'.\\n[FreeTDS][SQL Server]Unable to connect to data source)",
                     "msgbox [Corvane商业管理软件] 不能连接到数据库", "cb_1: disabled", "st_status: 不能连接到数据库",
                     "hpb_progress: empty, red"}));
    EXPECT_EQ(peer.batches(), Lines{});

    const QImage picture(QString::fromStdString(bmp.string()));
    ASSERT_FALSE(picture.isNull()) << diagnosis(result);
    EXPECT_TRUE(picture.save(QString::fromStdString(environment("DBUP_FAILED_SCREENSHOT"))))
        << environment("DBUP_FAILED_SCREENSHOT");
}

}  // namespace
