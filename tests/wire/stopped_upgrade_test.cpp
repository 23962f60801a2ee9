// The upgrade click through the real client when the database fails it: a
// marker query that the server refuses or that loses the connection, and a
// connection that drops in the middle of the steps. The click stops there
// with the server's text, and the peer's record shows that nothing more came.

#include "wire_fixture.h"

#include "statements.h"
#include "temp_dir.h"
#include "window/click_actions.h"

#include <algorithm>

namespace {

const std::string kApp = "msgbox [Corvane商业管理软件] ";
const std::string kMarkerQuery = "batch: " + statements::kMarkerQuery;
const std::string kLockQuery = "batch: " + statements::kLockQuery;
const std::string kLockRelease = "batch: " + statements::kLockRelease;

class StoppedUpgradeFixture : public WireFixture {
protected:
    TempDir install_dir;

    void SetUp() override {
        install_dir.write("32k/a.sql", "print 'a'\r\nGO\r\n");
        install_dir.write("db.dat", "@@@@");
        settings.values["PATH"] = install_dir.ansi();
        w.is_runpath = install_dir.path();
        peer.set_marker("20151227");
        connect_and_clear();
    }

    // The one message of a stopped click, between the busy and the restored pointer.
    std::string only_message() const {
        const Lines& lines = transcript.lines();
        EXPECT_EQ(lines.size(), 3u);
        if (lines.size() != 3u) return {};
        EXPECT_EQ(lines.front(), "pointer: busy");
        EXPECT_EQ(lines.back(), "pointer: restored");
        return lines[1];
    }

    bool any_transaction_request() const {
        const Lines record = peer.transcript();
        return std::any_of(record.begin(), record.end(), [](const std::string& line) { return line.rfind("tm: ", 0) == 0; });
    }
};

TEST_F(StoppedUpgradeFixture, RefusedMarkerQueryStopsWithTheServersTextAndKeepsTheMarker) {
    peer.answer_exact(statements::kMarkerQuery, PeerAnswer::fail(208, "对象名 't_sys_system' 无效。"));

    const UpgradeOutcome outcome = cb_1_clicked(w);

    EXPECT_EQ(only_message(), kApp + "读取数据库版本失败，升级操作被中断。(错误信息：[FreeTDS][SQL Server]对象名 "
                                     "'t_sys_system' 无效。)");
    EXPECT_EQ(peer.transcript(), (Lines{kLockQuery, kMarkerQuery, kLockRelease}));
    EXPECT_EQ(peer.marker(), "20151227");
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(sqlca.connection_lost);
    EXPECT_FALSE(w.controls().cb_1.enabled);
}

TEST_F(StoppedUpgradeFixture, ConnectionDroppedAtTheMarkerQueryIsAnUnreadableMarker) {
    peer.close_at_batch(2);  // the lock query is the first

    const UpgradeOutcome outcome = cb_1_clicked(w);

    const std::string message = only_message();
    const std::string prefix = kApp + "读取数据库版本失败，升级操作被中断。(错误信息：[FreeTDS]";
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    EXPECT_EQ(message.back(), ')');
    EXPECT_EQ(peer.transcript(), (Lines{kLockQuery, kMarkerQuery}));
    EXPECT_TRUE(outcome.stopped);
    EXPECT_TRUE(sqlca.connection_lost);
}

TEST_F(StoppedUpgradeFixture, ConnectionDroppedMidStepStopsThereAndTheStepStaysToReplay) {
    const int dropped_at = 1 + 2 + 5;  // the lock, the two marker reads, then the fifth statement of step 20151227
    peer.close_at_batch(dropped_at);

    const UpgradeOutcome outcome = cb_1_clicked(w);

    const std::string message = only_message();
    const std::string prefix = kApp + "与数据库的连接已断开，升级没有完成，请重新运行本程序。(错误信息：[FreeTDS]";
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    EXPECT_EQ(message.back(), ')');
    EXPECT_EQ(peer.batches().size(), std::size_t(dropped_at));
    EXPECT_FALSE(any_transaction_request());
    EXPECT_EQ(peer.marker(), "20151227");
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(outcome.install.has_value());
    EXPECT_FALSE(w.controls().cb_1.enabled);
}

}  // namespace
