// One upgrade at a time, as administrators meet it: `dbupgrade run` and
// `dbupgrade backup` against a peer whose lock another session holds, and two
// `dbupgrade run` processes started against one database.

#include "catalogue_lines.h"
#include "peer_run.h"

#include "statements.h"

#include <chrono>
#include <future>

namespace {

using namespace std::chrono_literals;
using statements::kLockQuery;

const std::string kLockHeldLine = "[Corvane商业管理软件] 另一台电脑正在升级此数据库，请等它完成后再运行本程序。";

Lines plus(Lines head, const Lines& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

struct HeldLockFixture : PeerRunFixture {
    LockHolder other{peer};  // another computer's upgrade
};

TEST_F(HeldLockFixture, RunExitsWithSixAfterTheLockQueryAlone) {
    run_dir.write("db.dat", "@@@@");

    const ProcessResult result = run();

    EXPECT_EQ(result.exit_status, 6) << result.out << result.err;
    EXPECT_EQ(lines_of(result.out), Lines{kLockHeldLine});
    EXPECT_EQ(batches_of(peer, connection_of_login(peer, 2)), plus(kConnectionBatches, {kLockQuery}));
    EXPECT_EQ(peer.marker(), std::nullopt);
}

TEST_F(HeldLockFixture, BackupExitsWithSixWithoutBackingUp) {
    const ProcessResult result = command("backup", {"D:\\pos.bak"});

    EXPECT_EQ(result.exit_status, 6) << result.out << result.err;
    EXPECT_EQ(lines_of(result.out), Lines{kLockHeldLine});
    EXPECT_EQ(batches_of(peer, connection_of_login(peer, 2)), plus(kConnectionBatches, {kLockQuery}));
}

TEST_F(PeerRunFixture, ServerWithoutTheLockProcedureRunsUnlockedAndSaysSo) {
    run_dir.write("db.dat", "@@@@");
    peer.answer_exact(kLockQuery, PeerAnswer::fail(2812, "Could not find stored procedure 'sp_getapplock'."));

    const ProcessResult result = run();

    EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
    const Lines out = lines_of(result.out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front(), "未能锁定数据库，继续升级");
    EXPECT_EQ(peer.marker(), final_marker());
}

// The first run holds the lock while the peer holds back its answer to the
// marker query; the second starts meanwhile, and must stop at the lock.
TEST_F(PeerRunFixture, ASecondRunStopsAtTheLockWhileTheFirstRunsAndSendsNoChange) {
    run_dir.write("db.dat", "@@@@");
    peer.hold_answer(statements::kMarkerQuery, 30s);

    std::future<ProcessResult> first = std::async(std::launch::async, [this] { return run(); });
    ASSERT_TRUE(peer.wait_until_holding(30s)) << "the first run never reached the marker query";
    const ProcessResult second = run();
    peer.release_held();
    ASSERT_EQ(first.wait_for(60s), std::future_status::ready);
    const ProcessResult first_result = first.get();

    EXPECT_EQ(second.exit_status, 6) << second.out << second.err;
    EXPECT_EQ(lines_of(second.out), Lines{kLockHeldLine});
    EXPECT_EQ(batches_of(peer, connection_of_login(peer, 2)), plus(kConnectionBatches, {kLockQuery}));

    EXPECT_EQ(first_result.exit_status, 0) << first_result.out << first_result.err;
    const Lines first_batches = batches_of(peer, connection_of_login(peer, 1));
    ASSERT_GT(first_batches.size(), kConnectionBatches.size());
    EXPECT_EQ(first_batches[kConnectionBatches.size()], kLockQuery);
    EXPECT_EQ(first_batches.back(), statements::kLockRelease);
    EXPECT_EQ(peer.marker(), final_marker());
    EXPECT_EQ(peer.lock_holder("db_upgrade_pos"), std::nullopt);
}

}  // namespace
