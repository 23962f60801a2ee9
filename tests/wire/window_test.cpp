// The window on the offscreen platform, connected to the peer through the
// real client: one click on cb_1 runs the whole upgrade.

#include "catalogue_lines.h"
#include "map_settings.h"
#include "qt/main_window.h"
#include "recording_operator.h"
#include "runtime/codepage.h"
#include "runtime/odbc_session.h"
#include "tds_peer.h"
#include "temp_dir.h"
#include "window/click_actions.h"
#include "window/w_db_upgrade.h"
#include "window/window_functions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Members are built in the order declared, so the window gets its operator before `w` takes the
// session, window and settings, and they are destroyed in reverse, so `peer` goes last.
struct WindowWireFixture : ::testing::Test {
    TdsPeer peer;
    TempDir dir;
    Transcript transcript;
    OdbcSession sqlca{"FreeTDS"};
    RecordingOperator ops{transcript};
    MapSettings settings;
    MainWindow window{ops, window_click_actions()};
    w_db_upgrade w{sqlca, window, settings};

    WindowWireFixture() {
        window.attach(w);
        // The script goes to disk in the ANSI code page with CRLF lines and a GO line; the last
        // check expects exactly one batch of it, with LF line ends and no GO.
        dir.write("32k/p_a.sql", to_ansi("create procedure p_会员 as\r\nselect 1\r\nGO\r\n"));
        settings.values = {{"SERVERNAME", peer.server_name()}, {"DATABASE", "pos"}, {"PATH", dir.ansi()}};
        w.is_runpath = dir.path();
    }
    // The destructor body runs before any member is destroyed, so the session disconnects while
    // the peer is still listening.
    ~WindowWireFixture() override { sqlca.disconnect(); }

    QWidget* control(const char* name) { return window.findChild<QWidget*>(QString::fromLatin1(name)); }
};

TEST_F(WindowWireFixture, ClickingTheUpgradeButtonRunsTheWholeUpgrade) {
    // The connection is made before the window is shown; a failure prints the session's error text
    // converted from ANSI.
    ASSERT_TRUE(wf_connect_db(w)) << from_ansi(sqlca.sql_error_text);
    window.show();
    auto* cb_1 = static_cast<QAbstractButton*>(control("cb_1"));
    ASSERT_NE(cb_1, nullptr);

    QTest::mouseClick(cb_1, Qt::LeftButton);
    // The click runs on the window's worker; the window serves its calls meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window.action_running(); }, 60000));

    EXPECT_EQ(peer.marker(), final_marker());
    EXPECT_FALSE(cb_1->isEnabled());
    auto* lb_2 = static_cast<QListWidget*>(control("lb_2"));
    ASSERT_NE(lb_2, nullptr);
    ASSERT_GE(lb_2->count(), 2);
    // The first list entry is the script's file name followed by 完成.
    EXPECT_EQ(lb_2->item(0)->text(), QString::fromUtf8("p_a.sql完成"));
    const auto batches = peer.batches();
    EXPECT_EQ(std::count(batches.begin(), batches.end(), "\ncreate procedure p_会员 as\nselect 1"), 1);
}

}  // namespace

int main(int argc, char** argv) {
    // This must be set before QApplication is constructed, because the platform is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
