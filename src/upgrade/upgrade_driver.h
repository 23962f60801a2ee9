#pragma once

#include "procpack/installer.h"
#include "upgrade/upgrade_lock.h"
#include "upgrade/upgrade_steps.h"

#include <functional>
#include <optional>

class ListBox;
class OperatorServices;
class Session;

struct UpgradeOutcome {
    LockOutcome lock = LockOutcome::granted;
    bool changed_nothing = false;  // stopped before the first change: by the lock or the step before changes
    // A database failure ended the click early (the lock query, the marker
    // unreadable, the connection lost): the operator was told, and nothing
    // more was sent.
    bool stopped = false;
    std::optional<StepsOutcome> steps;      // none when the click stopped before them
    std::optional<InstallOutcome> install;  // none when it did not run (cbx_proc not ticked, or stopped before)
};

// The parts of the upgrade that the window puts together: the steps (with the
// script-directory rebuild at its place) and the procedure installer.
struct UpgradeParts {
    // Runs once the lock is settled, before the first change; false stops the
    // upgrade there (the backup of `dbupgrade run --backup-to`). Empty: none.
    std::function<bool()> before_changes;
    std::function<StepsOutcome()> run_steps;
    // Given how the script-directory rebuild of the click ended (none when it
    // did not run). Empty: not to run (cbx_proc not ticked).
    std::function<InstallOutcome(const std::optional<RebuildOutcome>& rebuild)> install_procedures;
};

// The upgrade of one click on cb_1: takes the upgrade lock (upgrade_lock.h)
// and stops when another session holds it, telling the operator, or when the
// connection is lost; then, under the busy pointer, runs the step before
// changes, makes sure the database carries a version marker, runs the steps,
// installs the procedures with auto-commit on, and closes the run with
// auto-commit off and a commit. It stops where the marker cannot be read or
// the connection is lost. The lock is released last. `progress` gets the
// line that says the upgrade goes on unlocked.
UpgradeOutcome run_upgrade(Session& sqlca, OperatorServices& ops, ListBox& progress, const UpgradeParts& parts);
