/*
 * Drives the window's opening steps against a scripted session and a recording view that both
 * write into one shared transcript, then checks which controls end up visible, enabled or ticked
 * and what the user was shown. open_window takes whether the run is a development run, and
 * ue_postopen returns whether the connection succeeded. On failure each test expects a beep, the
 * detailed message and then a plain one, with cb_1 disabled and cb_2 still enabled. A settings
 * problem or a database name that GBK cannot hold takes that same path with no connect line in the
 * transcript.
 */
#include "window/window_open.h"

#include "map_settings.h"
#include "recording_view.h"
#include "runtime/files.h"
#include "scripted_session.h"
#include "temp_dir.h"
#include "window/w_db_upgrade.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// w is built from sqlca, view and settings, and sqlca and view from transcript; members are built
// in declaration order, so this order has to stay.
struct WindowFixture : ::testing::Test {
    Transcript transcript;
    ScriptedSession sqlca{transcript};
    RecordingView view{transcript};
    MapSettings settings;
    w_db_upgrade w{sqlca, view, settings};
};

TEST_F(WindowFixture, NormalRunHidesTheMaintenanceControlsAndKeepsTheBoxTicked) {
    open_window(w, /*is_development_run=*/false);
    // In a normal run, each of the four maintenance controls must be hidden, not just disabled.
    for (const ControlState* hidden : {&w.controls().cb_get, &w.controls().cb_put, &w.controls().lb_1, &w.controls().cbx_proc})
        EXPECT_FALSE(hidden->visible);
    EXPECT_TRUE(w.controls().cbx_proc_checked);
    EXPECT_TRUE(w.controls().cb_1.visible && w.controls().cb_1.enabled);
}

TEST_F(WindowFixture, DevelopmentRunShowsTheMaintenanceControls) {
    open_window(w, /*is_development_run=*/true);
    for (const ControlState* shown : {&w.controls().cb_get, &w.controls().cb_put, &w.controls().lb_1, &w.controls().cbx_proc})
        EXPECT_TRUE(shown->visible);
}

// ö has no GBK form: the run directory is kept as the file system names it.
TEST_F(WindowFixture, RunPathIsTheCurrentDirectoryWhateverItsCharacters) {
    TempDir temp;
    const std::filesystem::path here = temp.path() / u8"Jörg";
    std::filesystem::create_directory(here);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(here);
    open_window(w, false);
    // The previous directory is restored before the check and before temp is destroyed, so later
    // tests do not run inside the temporary folder.
    std::filesystem::current_path(previous);

    EXPECT_EQ(w.is_runpath, here);
}

TEST_F(WindowFixture, FailedConnectionShowsBothMessagesAndDisablesTheUpgradeButton) {
    // The refusal text "refused" must show up inside the first message, after the error label.
    sqlca.refuse_connect("refused");

    EXPECT_FALSE(ue_postopen(w));
    EXPECT_EQ(transcript.lines(),
              (std::vector<std::string>{"connect", "beep", "msgbox [Corvane商业管理软件] 不能连接到数据库！(错误信息：refused)",
                                        "msgbox [Corvane商业管理软件] 不能连接到数据库"}));
    EXPECT_FALSE(w.controls().cb_1.enabled);
    EXPECT_TRUE(w.controls().cb_2.enabled);
    // The view is told of the controls once, and that single update already carries cb_1 disabled.
    EXPECT_EQ(view.controls_changes, 1);
    EXPECT_FALSE(view.last_controls.cb_1.enabled);
}

TEST_F(WindowFixture, ADatabaseNameGbkCannotHoldTakesTheFailedConnectionPathWithNothingSent) {
    // The value holds question marks while the path keeps characters outside GBK; the message
    // quotes the value, and no connect is sent.
    settings.values["DATABASE"] = "j?rg?";
    settings.paths["DATABASE"] = std::filesystem::path(u8"jörg😀");

    EXPECT_FALSE(ue_postopen(w));
    EXPECT_EQ(transcript.lines(),
              (std::vector<std::string>{"beep",
                                        "msgbox [Corvane商业管理软件] 不能连接到数据库！(错误信息：the database name "
                                        "'j?rg?' of the settings holds a character that GBK cannot hold)",
                                        "msgbox [Corvane商业管理软件] 不能连接到数据库"}));
    EXPECT_FALSE(w.controls().cb_1.enabled);
}

TEST_F(WindowFixture, RefusedSettingsTakeTheFailedConnectionPathWithTheReasonAndNothingSent) {
    // The problem text is carried into the message as it stands, and again no connect is sent.
    settings.store_problem = "settings file '/etc/vantrel/settings.ini', line 2: a section header; the settings take no "
                             "sections";

    EXPECT_FALSE(ue_postopen(w));
    EXPECT_EQ(transcript.lines(),
              (std::vector<std::string>{"beep",
                                        "msgbox [Corvane商业管理软件] 不能连接到数据库！(错误信息：settings file "
                                        "'/etc/vantrel/settings.ini', line 2: a section header; the settings take no "
                                        "sections)",
                                        "msgbox [Corvane商业管理软件] 不能连接到数据库"}));
    EXPECT_FALSE(w.controls().cb_1.enabled);
}

TEST_F(WindowFixture, SuccessfulConnectionLeavesTheUpgradeButtonEnabled) {
    EXPECT_TRUE(ue_postopen(w));
    EXPECT_TRUE(w.controls().cb_1.enabled);
}

}  // namespace
