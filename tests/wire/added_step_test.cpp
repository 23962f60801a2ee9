// A step added after the shipped ones (tests/support/added_step), run through
// the real client against the peer: what a new release's step does from a
// database on the old last step on, with nothing written for it but the step.

#include "upgrade_stream.h"
#include "wire_fixture.h"

#include "added_step.h"
#include "statements.h"
#include "temp_dir.h"
#include "upgrade/database_verification.h"
#include "upgrade/dry_session.h"
#include "upgrade/verification_plan.h"
#include "window/click_actions.h"

#include <algorithm>
#include <iterator>

namespace {

const Lines kAddedStatements{
    "batch: create table t_rm_vip_coupon ( coupon_no varchar(20) not null primary key , card_id varchar(20) null )",
    "batch: alter table t_rm_vip_coupon add use_date datetime null",
    "batch: create index i_vip_coupon_card on t_rm_vip_coupon ( card_id )",
};
const std::string kToAddedStep =
    "batch: update t_sys_system set sys_var_value ='20250101' where sys_var_id ='UPGRADE_DATE' ";
const std::string kRights = "batch: insert t_sys_oper_grant select distinct oper_id";

// The step before the added one, where a database of this release stands.
const UpgradeStep& step_before() {
    const auto& steps = catalogue_with_added_step().steps();
    return steps[steps.size() - 2];
}

class AddedStepFixture : public WireFixture {
protected:
    TempDir install_dir;
    const std::string before{step_before().key};
    w_db_upgrade added{sqlca, view, settings, catalogue_with_added_step()};

    void SetUp() override {
        install_dir.write("32k/a.sql", to_ansi(kScriptA));
        install_dir.write("32k/B.sql", to_ansi(kScriptB));
        settings.values["PATH"] = install_dir.ansi();
        added.change_controls([](Controls& controls) { controls.cbx_proc_checked = false; });
        ASSERT_TRUE(wf_connect_db(added)) << from_ansi(sqlca.sql_error_text);
        peer.set_marker(before);
        peer.clear_record();
    }

    // The requests of `transcript` that are SQL batches.
    static Lines batches_of(const Lines& transcript) {
        Lines batches;
        std::copy_if(transcript.begin(), transcript.end(), std::back_inserter(batches),
                     [](const std::string& line) { return line.rfind("batch: ", 0) == 0; });
        return batches;
    }

    // Where `line` first stands in `lines`; their size when it does not.
    static std::size_t index_of(const Lines& lines, const std::string& line) {
        return std::size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
    }
};

TEST_F(AddedStepFixture, FromTheOldLastStepTheRunMovesTheMarkerOnAndRunsTheNewStepWithTheClosingEntries) {
    cb_1_clicked(added);

    const Lines sent = peer.transcript();
    EXPECT_EQ(sent, join({{kLock, kMarkerQuery, kMarkerQuery}, catalogue_from(before, catalogue_with_added_step()),
                          kClosing}));
    // Spelt out: the old last step's own statements, the derived marker
    // update, the three new statements, then the rebuild and the rights.
    const std::size_t update = index_of(sent, kToAddedStep);
    ASSERT_LT(update + 4 + kScriptBatches.size(), sent.size());
    ASSERT_GT(update, 0u);
    EXPECT_EQ(sent[update - 1], "batch: " + std::string(step_before().statements.back().utf8_text));
    EXPECT_EQ(Lines(sent.begin() + long(update) + 1, sent.begin() + long(update) + 4), kAddedStatements);
    EXPECT_EQ(Lines(sent.begin() + long(update) + 4, sent.begin() + long(update + 4 + kScriptBatches.size())),
              kScriptBatches);
    EXPECT_EQ(sent[update + 4 + kScriptBatches.size()].rfind(kRights, 0), 0u);
    EXPECT_EQ(peer.marker(), "20250101");
}

TEST_F(AddedStepFixture, TheNextRunEntersAtTheNewStepAndReplaysOnlyItAndTheClosingEntries) {
    cb_1_clicked(added);
    peer.clear_record();

    cb_1_clicked(added);

    // The first run left auto-commit off, so the commits of this one show on
    // the wire; the batches are what the steps decide.
    const Lines sent = batches_of(peer.transcript());
    const Lines expected = join({{kLock, kMarkerQuery, kMarkerQuery}, kAddedStatements, kScriptBatches});
    ASSERT_EQ(sent.size(), expected.size() + 2);
    EXPECT_EQ(Lines(sent.begin(), sent.begin() + long(expected.size())), expected);
    EXPECT_EQ(sent[expected.size()].rfind(kRights, 0), 0u);
    EXPECT_EQ(sent.back(), kRelease);
    EXPECT_EQ(peer.marker(), "20250101");
}

// Checks go out many to a query, each as one column of a select.
TEST_F(AddedStepFixture, VerifyChecksTheNewObjectsAndExpectsTheNewFinalMarker) {
    const std::string kSelect = "select ";
    peer.answer_prefix("select case when ", PeerAnswer::row("1"));
    const std::string column_check = "select case when COL_LENGTH('t_rm_vip_coupon', 'use_date') is null then 0 else 1 end";
    peer.answer_exact(column_check, PeerAnswer::row("0"));

    const VerificationPlan plan = plan_verification(added.catalogue, {}, {}, "MSS");
    const DatabaseVerification verification = verify_database(sqlca, plan.checks);

    const Lines batches = peer.batches();
    for (const std::string& check : {
             std::string("select case when OBJECTPROPERTY(OBJECT_ID('t_rm_vip_coupon'), 'IsUserTable') = 1 then 1 else 0 end"),
             std::string("select case when OBJECTPROPERTY(OBJECT_ID('t_rm_vip_coupon'), 'TableHasPrimaryKey') = 1 then 1 "
                         "else 0 end"),
             column_check,
             std::string("select case when INDEXPROPERTY(OBJECT_ID('t_rm_vip_coupon'), 'i_vip_coupon_card', 'IndexID') is "
                         "null then 0 else 1 end"),
             "select case when ( " + statements::kMarkerQuery + ") = '20250101' then 1 else 0 end"})
        EXPECT_EQ(std::count_if(batches.begin(), batches.end(),
                                [&](const std::string& b) { return b.find(check.substr(kSelect.size())) != std::string::npos; }),
                  1)
            << "not asked once: " << check;
    EXPECT_EQ(std::count_if(batches.begin(), batches.end(),
                            [&](const std::string& b) { return b.find("= '" + before + "'") != std::string::npos; }),
              0)
        << "verify still expects the old final marker";

    std::vector<CheckResult> missing;
    for (const CheckResult& result : verification.schema.results)
        if (result.verdict != CheckVerdict::present) missing.push_back(result);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].check.expected, "column t_rm_vip_coupon.use_date");
    EXPECT_EQ(missing[0].check.made_by, "step 20250101, statement 2 (alter table t_rm_vip_coupon add use_date datetime null)");
}

TEST_F(AddedStepFixture, TheDryRunShowsTheDerivedUpdateTheNewStepAndTheClosingEntries) {
    Lines printed;
    DrySession dry(sqlca, [&printed](const std::string& line) { printed.push_back(from_ansi(line)); },
                   added.catalogue);
    w_db_upgrade dry_window(added, dry);

    cb_1_clicked(dry_window);

    // The marker is read twice, as by a run.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "entry step: " + before), 2);
    Lines executed;
    for (const std::string& line : printed)
        if (line.rfind("exec: ", 0) == 0) executed.push_back("batch: " + line.substr(6));
    const std::size_t update = index_of(executed, kToAddedStep);
    ASSERT_LT(update + 4, executed.size());
    EXPECT_EQ(Lines(executed.begin() + long(update) + 1, executed.begin() + long(update) + 4), kAddedStatements);
    // Then the rebuild's batches and the rights, before the lock's release.
    ASSERT_GE(executed.size(), 2u);
    EXPECT_EQ(executed[executed.size() - 2].rfind(kRights, 0), 0u);
    EXPECT_EQ(executed.back(), kRelease);
    EXPECT_EQ(peer.marker(), before) << "the dry run changed the marker";
}

}  // namespace
