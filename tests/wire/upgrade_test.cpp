// The whole upgrade through the real client: every catalogue statement, the
// marker, the commits and the script-directory rebuild, as the server sees them.

#include "upgrade_stream.h"
#include "wire_fixture.h"

#include "catalogue_lines.h"
#include "statements.h"
#include "temp_dir.h"
#include "runtime/session_fields.h"
#include "window/click_actions.h"

#include <algorithm>
#include <optional>

namespace {

// A prefix of the batch expected second to last, just before the lock's release; rfind(..., 0) ==
// 0 tests the batch's start.
const std::string kRightsInsert = "insert t_sys_oper_grant select distinct oper_id";

class UpgradeFixture : public WireFixture {
protected:
    TempDir install_dir;

    // Both scripts are written in the ANSI encoding under 32k, and PATH names the install
    // directory, so the rebuild finds them and sends kScriptBatches.
    void SetUp() override {
        install_dir.write("32k/a.sql", to_ansi(kScriptA));
        install_dir.write("32k/B.sql", to_ansi(kScriptB));
        settings.values["PATH"] = install_dir.ansi();
        // The installer has its own test.
        w.change_controls([](Controls& controls) { controls.cbx_proc_checked = false; });
        connect_and_clear();
    }
};

// One start state per row: the label names the test instance, marker sets the peer's row, and
// expected is the whole transcript.
struct StartCase {
    const char* label;
    std::optional<std::string> marker;  // none: no marker row
    Lines expected;
};

class UpgradeRunTest : public UpgradeFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(UpgradeRunTest, SendsTheCatalogueFromTheMarkedStep) {
    peer.set_marker(GetParam().marker);

    cb_1_clicked(w);

    EXPECT_EQ(peer.transcript(), GetParam().expected);
    // A marker that names a step ends at the last one; any other is reset.
    const bool names_a_step = !GetParam().marker || shipped_catalogue().entry_of(*GetParam().marker);
    EXPECT_EQ(peer.marker(), names_a_step ? final_marker() : "00000000");
}

// Without a row, the marker is inserted, the commit sends nothing, and the marker is read again. A
// known marker is read twice and the catalogue runs from its step. The unknown 20201126 is reset,
// and no statement or script follows before the closing lines.
INSTANTIATE_TEST_SUITE_P(
    Markers, UpgradeRunTest,
    ::testing::Values(
        StartCase{"no_marker_row", std::nullopt,
                  join({{kLock, kMarkerQuery, kMarkerInsert}, kCommitInAutoCommit, {kMarkerQuery}, catalogue_from("00000000"), kClosing})},
        StartCase{"marker_20151227", "20151227",
                  join({{kLock, kMarkerQuery, kMarkerQuery}, catalogue_from("20151227"), kClosing})},
        StartCase{"marker_20170521", "20170521",
                  join({{kLock, kMarkerQuery, kMarkerQuery}, catalogue_from("20170521"), kClosing})},
        StartCase{"unrecognised_marker", "20201126",
                  join({{kLock, kMarkerQuery, kMarkerQuery, kMarkerReset}, kCommitInAutoCommit, kClosing})}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(UpgradeFixture, FullUpgradeSendsEveryStatementOnceAndEndsWithTheRights) {
    cb_1_clicked(w);

    const Lines batches = peer.batches();
    // The lock, the marker read twice, its creation, every statement of the
    // steps, two script batches, the lock's release.
    const auto& entries = shipped_catalogue().entries();
    const auto statements = std::size_t(std::count_if(
        entries.begin(), entries.end(), [](const CatalogueEntry& entry) { return entry.kind == EntryKind::statement; }));
    // For example, with 100 statement entries the test expects 1 + 3 + 100 + 2 + 1 = 107 batches.
    EXPECT_EQ(batches.size(), 1u + 3u + statements + kScriptBatches.size() + 1u);
    // Guards the size() - 2 index below against underflow.
    ASSERT_GE(batches.size(), 2u);
    EXPECT_EQ(batches.back(), statements::kLockRelease);
    EXPECT_EQ(batches[batches.size() - 2].rfind(kRightsInsert, 0), 0u) << batches[batches.size() - 2];
    // Index 4 is the first catalogue statement, after the lock (0), the marker read (1), its
    // insert (2) and the second read (3).
    EXPECT_EQ(batches[4], "insert into t_sys_menu values ( 'B404' , '系统重新建账' , 'w_sys_system_reset' , 'OTHR' , 'R' , "
                          "'NULL' , '110000' , '0' , '0' , '0' , '0' , NULL ) ");
    EXPECT_EQ(peer.marker(), final_marker());
    EXPECT_EQ(peer.lock_holder("db_upgrade_pos"), std::nullopt);
}

TEST_F(UpgradeFixture, AnotherComputersLockLeavesTheDatabaseAsItWas) {
    OdbcSession other("FreeTDS");
    copy_login_fields(sqlca, other);
    other.connect();
    std::string granted;
    // A second session takes the lock before the click, and the test requires "0" as its answer.
    other.select_one(statements::kLockQuery, granted);
    ASSERT_EQ(granted, "0") << from_ansi(other.sql_error_text);
    // Clears what the other session sent, so the transcript holds only the click's requests.
    peer.clear_record();

    const UpgradeOutcome outcome = cb_1_clicked(w);

    EXPECT_EQ(outcome.lock, LockOutcome::held_elsewhere);
    // Only the lock query is sent, so the marker and the schema stay untouched.
    EXPECT_EQ(peer.transcript(), Lines{kLock});
    EXPECT_EQ(transcript.lines(),
              Lines{"msgbox [Corvane商业管理软件] 另一台电脑正在升级此数据库，请等它完成后再运行本程序。"});
    EXPECT_TRUE(w.controls().cb_1.enabled);
    other.disconnect();
}

}  // namespace
