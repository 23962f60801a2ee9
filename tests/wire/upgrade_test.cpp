// The whole upgrade through the real client: every catalogue statement, the
// marker, the commits and the script-directory rebuild, as the server sees them.

#include "upgrade_stream.h"
#include "wire_fixture.h"

#include "temp_dir.h"
#include "window/click_actions.h"

#include <optional>

namespace {

const std::string kRightsInsert = "insert t_sys_oper_grant select distinct oper_id";

class UpgradeFixture : public WireFixture {
protected:
    TempDir install_dir;

    void SetUp() override {
        install_dir.write("32k/a.sql", to_ansi(kScriptA));
        install_dir.write("32k/B.sql", to_ansi(kScriptB));
        settings.values["PATH"] = install_dir.ansi();
        // The installer has its own test.
        w.change_controls([](Controls& controls) { controls.cbx_proc_checked = false; });
        connect_and_clear();
    }
};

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
    EXPECT_EQ(peer.marker(), GetParam().marker == std::nullopt || GetParam().marker == "20151227" ||
                                     GetParam().marker == "20170521"
                                 ? std::optional<std::string>("20170521")
                                 : std::optional<std::string>("00000000"));
}

INSTANTIATE_TEST_SUITE_P(
    Markers, UpgradeRunTest,
    ::testing::Values(
        StartCase{"no_marker_row", std::nullopt,
                  join({{kMarkerQuery, kMarkerInsert}, kCommitInAutoCommit, {kMarkerQuery}, catalogue_from("00000000"), kClosing})},
        StartCase{"marker_20151227", "20151227",
                  join({{kMarkerQuery, kMarkerQuery}, catalogue_from("20151227"), kClosing})},
        StartCase{"marker_20170521", "20170521",
                  join({{kMarkerQuery, kMarkerQuery}, catalogue_from("20170521"), kClosing})},
        StartCase{"unrecognised_marker", "20201126",
                  join({{kMarkerQuery, kMarkerQuery, kMarkerReset}, kCommitInAutoCommit, kClosing})}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(UpgradeFixture, FullUpgradeSendsEveryStatementOnceAndEndsWithTheRights) {
    cb_1_clicked(w);

    const Lines batches = peer.batches();
    // Marker read twice, its creation, 80 statements, two script batches.
    EXPECT_EQ(batches.size(), 3u + 80u + kScriptBatches.size());
    ASSERT_FALSE(batches.empty());
    EXPECT_EQ(batches.back().rfind(kRightsInsert, 0), 0u) << batches.back();
    EXPECT_EQ(batches[3], "insert into t_sys_menu values ( 'B404' , '系统重新建账' , 'w_sys_system_reset' , 'OTHR' , 'R' , "
                          "'NULL' , '110000' , '0' , '0' , '0' , '0' , NULL ) ");
    EXPECT_EQ(peer.marker(), "20170521");
}

}  // namespace
