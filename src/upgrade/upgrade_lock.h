#pragma once

#include <string>

class ListBox;
class OperatorServices;
class Session;

// One upgrade of a database at a time: an exclusive application lock owned by
// the session, so that a second computer of the same store cannot start the
// upgrade while the first one runs. The server frees it when the session
// ends, however the program ends. The resource name is case-sensitive.
inline constexpr const char* kUpgradeLockQuery =
    "declare @r int exec @r = sp_getapplock @Resource = N'db_upgrade_pos', @LockMode = 'Exclusive', "
    "@LockOwner = 'Session', @LockTimeout = 0 select @r";
inline constexpr const char* kUpgradeLockRelease =
    "exec sp_releaseapplock @Resource = N'db_upgrade_pos', @LockOwner = 'Session'";

// The same lock in shared mode, for a verification of the database: any
// number of verifications hold it together, but none while an upgrade holds
// it, so that no verification reports the half-done work of a running
// upgrade as missing; an upgrade, in turn, finds it held while one runs.
inline constexpr const char* kVerifyLockQuery =
    "declare @r int exec @r = sp_getapplock @Resource = N'db_upgrade_pos', @LockMode = 'Shared', "
    "@LockOwner = 'Session', @LockTimeout = 0 select @r";

enum class LockOutcome {
    granted,          // the procedure returned 0 or more
    held_elsewhere,   // -1, -2, -3, or the refusal's own error: another session holds it; nothing may change
    not_taken,        // -999, no row, or the call failed otherwise on a live connection: go on unlocked
    connection_lost,  // the query lost the connection
};

// What the lock query's answer means; `answer` is the returned status as
// text, empty when none came back, and `after` the session after the query.
// The status decides, not sql_code, because a refused lock may also raise an
// error (SQL Server 2000). Where that error keeps the status from coming back
// at all (the ODBC driver manager reads no result after a failed first
// statement), the error itself tells the refusal: 1222, the lock request
// timed out, or 1205, chosen as a deadlock victim.
LockOutcome lock_outcome(const std::string& answer, const Session& after);

// Takes the lock on construction and releases it on destruction, on every
// path out of the scope, when it was granted.
class UpgradeLock {
public:
    explicit UpgradeLock(Session& sqlca);
    ~UpgradeLock();
    UpgradeLock(const UpgradeLock&) = delete;
    UpgradeLock& operator=(const UpgradeLock&) = delete;

    LockOutcome outcome() const { return outcome_; }

private:
    Session& sqlca_;
    LockOutcome outcome_;
};

// Takes the shared lock of a verification and keeps it for the rest of the
// session: a verification sends nothing but single-row queries, so there is
// no release; the server frees the lock when the session ends.
LockOutcome take_verify_lock(Session& sqlca);

// Tells the operator what the outcome means for the upgrade: the message box
// for a lock held elsewhere, the progress line for going on unlocked. True
// when the upgrade may go on.
bool report_lock_outcome(LockOutcome outcome, OperatorServices& ops, ListBox& progress);
