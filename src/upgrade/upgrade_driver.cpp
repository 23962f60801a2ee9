#include "upgrade/upgrade_driver.h"

#include "runtime/lost_connection.h"
#include "runtime/operator_services.h"
#include "runtime/session.h"
#include "upgrade/version_marker.h"

namespace {

// The marker query cannot tell a missing row from a row reading "00000000";
// in the second case the insert fails or adds a twin, and the marker still
// reads "00000000" either way. Each of these returns false when the click has
// to stop.
bool ensure_version_marker(Session& sqlca, OperatorServices& ops) {
    const std::optional<std::string> ls_upgrade_date = read_version_marker(sqlca, ops);
    if (!ls_upgrade_date) return false;
    return *ls_upgrade_date != kMarkerNothingApplied || create_version_marker(sqlca, ops);
}

bool run_steps(const UpgradeParts& parts, UpgradeOutcome& outcome) {
    outcome.steps = parts.run_steps();
    return outcome.steps->end != StepsEnd::stopped;
}

// The installer's drops and creates each take effect by themselves.
bool install_procedures(Session& sqlca, OperatorServices& ops, const UpgradeParts& parts, UpgradeOutcome& outcome) {
    sqlca.set_auto_commit(true);
    if (stop_for_lost_connection(sqlca, ops)) return false;
    if (!parts.install_procedures) return true;
    outcome.install = parts.install_procedures(outcome.steps ? outcome.steps->rebuild : std::nullopt);
    return *outcome.install != InstallOutcome::connection_lost;
}

bool close_run(Session& sqlca, OperatorServices& ops) {
    sqlca.set_auto_commit(false);
    if (stop_for_lost_connection(sqlca, ops)) return false;
    sqlca.commit();
    return !stop_for_lost_connection(sqlca, ops);
}

}  // namespace

UpgradeOutcome run_upgrade(Session& sqlca, OperatorServices& ops, ListBox& progress, const UpgradeParts& parts) {
    UpgradeOutcome outcome;
    const UpgradeLock lock(sqlca);
    outcome.lock = lock.outcome();
    outcome.stopped = stop_for_lost_connection(sqlca, ops);
    // The message that another computer is upgrading shows with the normal pointer.
    outcome.changed_nothing = outcome.stopped || !report_lock_outcome(outcome.lock, ops, progress);
    if (outcome.changed_nothing) return outcome;
    const BusyPointer busy(ops);
    outcome.changed_nothing = parts.before_changes && !parts.before_changes();
    if (outcome.changed_nothing) return outcome;
    outcome.stopped = !(ensure_version_marker(sqlca, ops) && run_steps(parts, outcome) &&
                        install_procedures(sqlca, ops, parts, outcome) && close_run(sqlca, ops));
    return outcome;
}
