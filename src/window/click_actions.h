#pragma once

#include "procpack/installer.h"
#include "upgrade/upgrade_driver.h"
#include "window/action_end.h"

#include <functional>
#include <string_view>

class w_db_upgrade;

// The click actions of w_db_upgrade. Each reports to the operator itself and
// hands the members of the window that its subsystem uses on to it.

// run_upgrade (upgrade/upgrade_driver.h) with wf_dbupgrade_2008 and, when
// cbx_proc is ticked, cb_put_clicked; `before_changes` as run_upgrade takes
// it. Afterwards cb_1 stays disabled however the click ended, as a second run
// would replay the last step and a stopped one needs a new connection; only a
// lock held by another computer leaves it enabled, since that run changed
// nothing and may be tried again.
UpgradeOutcome cb_1_clicked(w_db_upgrade& w, const std::function<bool()>& before_changes = {});

// install_package (procpack/installer.h) of "db.dat" in is_runpath; within
// a click on cb_1, after the script-directory rebuild `rebuild_before`.
InstallOutcome cb_put_clicked(w_db_upgrade& w, const std::optional<RebuildOutcome>& rebuild_before = std::nullopt);

// pack_developer_scripts (procpack/builder.h) into "db.dat" in is_runpath,
// listing the scripts in lb_1 and the problems of packed scripts in lb_2.
bool cb_get_clicked(w_db_upgrade& w);

// The operator ticked or cleared cbx_proc: whether cb_1 installs the procedures.
void cbx_proc_toggled(w_db_upgrade& w, bool checked);

// An action of the window returns what its status line says at the end.
using WindowAction = std::function<ActionEnd(w_db_upgrade&)>;

// What the buttons of the window do. A front end forwards each click to the
// action of the control's name; a test may wire its own actions.
struct ClickActions {
    WindowAction cb_1;
    WindowAction cb_put;
    WindowAction cb_get;

    // The action of the button named `control` (from the control table); none
    // for a control that runs no action of the logic: cb_2 closes the window,
    // and cbx_proc goes to cbx_proc_toggled.
    const WindowAction* action_for(std::string_view control) const;
};

// The real actions: each ends with what its outcome means to the operator
// (the command turns the same outcomes into exit statuses).
ClickActions window_click_actions();
