#pragma once

class Session;

// Auto-commit off for the guard's lifetime, so that the caller decides where
// each transaction ends. Switches it off only when it was on, and back on
// when the guard ends, never over a lost connection: nothing more is sent
// then, and the end of the session rolls the open transaction back.
//
// Switching auto-commit on commits what is pending, so the caller must have
// committed or rolled back its work before the guard ends.
class ManualCommit {
public:
    // Afterwards sqlca.auto_commit is false, unless the switch failed; the
    // switch's outcome is left in the session.
    explicit ManualCommit(Session& sqlca);
    ~ManualCommit();
    ManualCommit(const ManualCommit&) = delete;
    ManualCommit& operator=(const ManualCommit&) = delete;

private:
    Session& sqlca_;
    bool switched_off_ = false;
};
