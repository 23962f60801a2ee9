// The backup before the upgrade through FreeTDS against the peer: the
// statement chosen by the version that the server reports, and a refusal
// with the server's Chinese text.

#include "wire_fixture.h"

#include "statements.h"
#include "upgrade/database_backup.h"

namespace {

// Each test starts on a connected session with the peer's record cleared, so the batches it checks
// are only those of the backup.
class BackupFixture : public WireFixture {
protected:
    void SetUp() override { connect_and_clear(); }
};

struct VersionCase {
    const char* label;
    const char* version;
    const char* options;
};

class BackupVersionTest : public BackupFixture, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(BackupVersionTest, TheServersVersionChoosesTheOptions) {
    peer.set_product_version(GetParam().version);

    // The path is GBK with Chinese characters and an apostrophe; the expected statement doubles
    // the apostrophe inside an N'' literal.
    EXPECT_EQ(back_up_database(sqlca, view, to_ansi("D:\\备份\\o'neil.bak")), BackupOutcome::backed_up);

    // Exactly two batches are sent: first the version query, then BACKUP with the options that the
    // version chose. The empty transcript shows that nothing was shown to the user.
    EXPECT_EQ(peer.batches(), (Lines{statements::kProductVersionQuery,
                                     std::string("BACKUP DATABASE [pos] TO DISK = N'D:\\备份\\o''neil.bak' ") +
                                         GetParam().options}));
    EXPECT_EQ(transcript.lines(), Lines{});
}

// Version 8.00.2039 expects WITH INIT alone, and 10.0.1600.22 expects COPY_ONLY as well; each
// label names its generated test.
INSTANTIATE_TEST_SUITE_P(Versions, BackupVersionTest,
                         ::testing::Values(VersionCase{"sql_server_2000", "8.00.2039", "WITH INIT"},
                                           VersionCase{"sql_server_2008", "10.0.1600.22", "WITH COPY_ONLY, INIT"}),
                         [](const auto& row) { return std::string(row.param.label); });

TEST_F(BackupFixture, ARefusedBackupShowsTheServersTextAndSaysNothingRan) {
    // The peer fails only batches that start with BACKUP DATABASE, so the version query still
    // succeeds.
    peer.answer_prefix("BACKUP DATABASE", PeerAnswer::fail(3201, "无法打开备份设备 'D:\\pos.bak'。操作系统错误 3(系统找不到指定的路径。)。"));

    EXPECT_EQ(back_up_database(sqlca, view, "D:\\pos.bak"), BackupOutcome::failed);

    EXPECT_EQ(transcript.lines(),
              Lines{"msgbox [Corvane商业管理软件] 备份数据库失败，升级操作没有进行。(错误信息：[FreeTDS][SQL Server]"
                    "无法打开备份设备 'D:\\pos.bak'。操作系统错误 3(系统找不到指定的路径。)。)"});
}

TEST_F(BackupFixture, ALostConnectionIsToldApartFromARefusal) {
    // Batch 2 is the BACKUP that follows the version query; closing there must give
    // connection_lost, not failed.
    peer.close_at_batch(2);

    EXPECT_EQ(back_up_database(sqlca, view, "D:\\pos.bak"), BackupOutcome::connection_lost);
    EXPECT_TRUE(sqlca.connection_lost);
}

}  // namespace
