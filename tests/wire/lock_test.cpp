// The upgrade lock through FreeTDS against the peer, which keeps application
// locks per connection as SQL Server does: granted to the first session,
// refused to the others, freed when released or when the session ends; in
// shared mode, as a verification takes it, granted to many sessions at once
// but to none while an upgrade holds it.

#include "wire_fixture.h"

#include <chrono>
#include <thread>

#include "statements.h"
#include "upgrade/upgrade_lock.h"

namespace {

using statements::kLockQuery;
using statements::kLockRelease;
using statements::kVerifyLockQuery;

const std::string kResource = "db_upgrade_pos";

class LockFixture : public WireFixture {
protected:
    OdbcSession other{"FreeTDS"};

    void SetUp() override { connect_and_clear(); }
    ~LockFixture() override { other.disconnect(); }

    // A second computer's session, connected like the first.
    void connect_other() {
        Transcript ignored;
        RecordingView other_view(ignored);
        w_db_upgrade other_window(other, other_view, settings);
        ASSERT_TRUE(wf_connect_db(other_window));
    }
};

TEST_F(LockFixture, GrantedLockIsHeldForTheScopeAndReleasedAfterIt) {
    std::optional<int> holder_inside;
    {
        const UpgradeLock lock(sqlca);
        EXPECT_EQ(lock.outcome(), LockOutcome::granted) << from_ansi(sqlca.sql_error_text);
        holder_inside = peer.lock_holder(kResource);
    }
    EXPECT_TRUE(holder_inside.has_value());
    EXPECT_EQ(peer.lock_holder(kResource), std::nullopt);
    EXPECT_EQ(peer.transcript(), (Lines{"batch: " + kLockQuery, "batch: " + kLockRelease}));
}

TEST_F(LockFixture, ALockHeldByAnotherSessionIsRefusedUntilThatSessionEnds) {
    connect_other();
    const UpgradeLock first(other);
    ASSERT_EQ(first.outcome(), LockOutcome::granted);
    peer.clear_record();

    {
        const UpgradeLock second(sqlca);
        EXPECT_EQ(second.outcome(), LockOutcome::held_elsewhere);
    }
    // Refused: nothing to release.
    EXPECT_EQ(peer.transcript(), Lines{"batch: " + kLockQuery});

    other.disconnect();
    // The peer frees the session's locks once it reads the end of that
    // connection, a moment after disconnect() returns; wait for it, bounded.
    for (int i = 0; i < 500 && peer.lock_holder(kResource).has_value(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const UpgradeLock after(sqlca);
    EXPECT_EQ(after.outcome(), LockOutcome::granted);
}

TEST_F(LockFixture, ARefusalThatAlsoRaisesAnErrorIsStillARefusal) {
    peer.raise_on_lock_refusal(1222, "Lock request time out period exceeded.");
    connect_other();
    const UpgradeLock first(other);
    ASSERT_EQ(first.outcome(), LockOutcome::granted);

    const UpgradeLock second(sqlca);

    EXPECT_EQ(second.outcome(), LockOutcome::held_elsewhere);
    EXPECT_NE(sqlca.sql_code, 0);
    EXPECT_NE(sqlca.sql_error_text.find("Lock request time out period exceeded."), std::string::npos);
}

TEST_F(LockFixture, AServerWithoutTheProcedureLetsTheUpgradeGoOnUnlocked) {
    peer.answer_exact(kLockQuery, PeerAnswer::fail(2812, "Could not find stored procedure 'sp_getapplock'."));

    {
        const UpgradeLock lock(sqlca);
        EXPECT_EQ(lock.outcome(), LockOutcome::not_taken);
        EXPECT_FALSE(sqlca.connection_lost);
    }
    EXPECT_EQ(peer.transcript(), Lines{"batch: " + kLockQuery});
}

TEST_F(LockFixture, ALostConnectionIsNeitherGrantedNorReleased) {
    peer.close_at_batch(1);

    {
        const UpgradeLock lock(sqlca);
        EXPECT_EQ(lock.outcome(), LockOutcome::connection_lost);
    }
    EXPECT_EQ(peer.transcript(), Lines{"batch: " + kLockQuery});
}

TEST_F(LockFixture, VerificationsShareTheLockButNeitherSharesItWithAnUpgrade) {
    connect_other();
    ASSERT_EQ(take_verify_lock(other), LockOutcome::granted);
    EXPECT_EQ(take_verify_lock(sqlca), LockOutcome::granted) << "a second verification";
    {
        const UpgradeLock upgrade(sqlca);
        EXPECT_EQ(upgrade.outcome(), LockOutcome::held_elsewhere) << "an upgrade while another session verifies";
    }

    other.disconnect();
    sqlca.disconnect();
    ASSERT_TRUE(wf_connect_db(w));
    connect_other();
    const UpgradeLock upgrade(sqlca);
    ASSERT_EQ(upgrade.outcome(), LockOutcome::granted) << "both verifications ended with their sessions";
    EXPECT_EQ(take_verify_lock(other), LockOutcome::held_elsewhere) << "a verification while an upgrade runs";
}

}  // namespace
