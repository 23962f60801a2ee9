#include "window/click_actions.h"

#include "procpack/builder.h"
#include "procpack/script_dir_rebuild.h"
#include "window/w_db_upgrade.h"
#include "window/window_functions.h"

namespace {

// Once the marker has been read, so that the bar counts the whole run from
// its first statement on: the script files and the package entries, by
// read-only looks (each phase corrects its count as it starts).
void expect_later_units(w_db_upgrade& w) {
    w.view.expect_units(UnitKind::script, count_scripts(w.settings));
    const bool installs = w.controls().cbx_proc_checked;
    w.view.expect_units(UnitKind::entry, installs ? count_package_entries(w.is_runpath / "db.dat", w.sqlca.dbms) : 0);
}

// Counted only when the installer says that it refused some: the count reads
// the whole package once more.
int entries_refused(const w_db_upgrade& w, std::optional<InstallOutcome> install) {
    if (install != InstallOutcome::entries_rejected) return 0;
    return count_refused_entries(w.is_runpath / "db.dat", w.sqlca.dbms);
}

}  // namespace

UpgradeOutcome cb_1_clicked(w_db_upgrade& w, const std::function<bool()>& before_changes) {
    UpgradeParts parts{.before_changes = before_changes,
                       .run_steps =
                           [&w] {
                               expect_later_units(w);
                               return wf_dbupgrade_2008(w);
                           },
                       .install_procedures = {}};
    if (w.controls().cbx_proc_checked)
        parts.install_procedures = [&w](const std::optional<RebuildOutcome>& rebuild) {
            return cb_put_clicked(w, rebuild);
        };
    const UpgradeOutcome outcome = run_upgrade(w.sqlca, w.view, w.lb_2, parts);
    if (outcome.lock != LockOutcome::held_elsewhere)
        w.change_controls([](Controls& controls) { controls.cb_1.enabled = false; });
    return outcome;
}

InstallOutcome cb_put_clicked(w_db_upgrade& w, const std::optional<RebuildOutcome>& rebuild_before) {
    return install_package(w.sqlca, w.view, w.is_runpath / "db.dat", rebuild_before);
}

bool cb_get_clicked(w_db_upgrade& w) { return pack_developer_scripts(w.view, w.lb_1, w.lb_2, w.is_runpath); }

void cbx_proc_toggled(w_db_upgrade& w, bool checked) {
    w.change_controls([checked](Controls& controls) { controls.cbx_proc_checked = checked; });
}

const WindowAction* ClickActions::action_for(std::string_view control) const {
    if (control == "cb_1") return &cb_1;
    if (control == "cb_put") return &cb_put;
    if (control == "cb_get") return &cb_get;
    return nullptr;
}

ClickActions window_click_actions() {
    return {
        .cb_1 =
            [](w_db_upgrade& w) {
                const UpgradeOutcome outcome = cb_1_clicked(w);
                return end_of_upgrade(outcome, entries_refused(w, outcome.install));
            },
        .cb_put =
            [](w_db_upgrade& w) {
                const InstallOutcome outcome = cb_put_clicked(w);
                return end_of_install(outcome, entries_refused(w, outcome));
            },
        .cb_get = [](w_db_upgrade& w) { return end_of_pack(cb_get_clicked(w)); },
    };
}
