#include "upgrade/upgrade_driver.h"

#include "runtime/operator_services.h"
#include "runtime/session.h"
#include "upgrade/version_marker.h"

namespace {

// The marker query cannot tell a missing row from a row reading "00000000";
// in the second case the insert fails or adds a twin, and the marker still
// reads "00000000" either way.
void ensure_version_marker(Session& sqlca) {
    if (read_version_marker(sqlca) == kMarkerNothingApplied) create_version_marker(sqlca);
}

}  // namespace

UpgradeOutcome run_upgrade(Session& sqlca, OperatorServices& ops, ListBox& progress, const UpgradeParts& parts) {
    UpgradeOutcome outcome;
    const UpgradeLock lock(sqlca);
    outcome.lock = lock.outcome();
    // The message that another computer is upgrading shows with the normal pointer.
    outcome.changed_nothing = !report_lock_outcome(outcome.lock, ops, progress);
    if (outcome.changed_nothing) return outcome;
    const BusyPointer busy(ops);
    outcome.changed_nothing = parts.before_changes && !parts.before_changes();
    if (outcome.changed_nothing) return outcome;
    ensure_version_marker(sqlca);
    outcome.steps = parts.run_steps();
    // The installer's drops and creates each take effect by themselves.
    sqlca.set_auto_commit(true);
    if (parts.install_procedures) outcome.install = parts.install_procedures();
    sqlca.set_auto_commit(false);
    sqlca.commit();
    return outcome;
}
