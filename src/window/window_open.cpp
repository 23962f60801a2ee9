/*
 * Prepares and connects the w_db_upgrade window. An environment flag decides whether four
 * maintenance controls are visible, and is_runpath is set from the current directory. ue_postopen
 * tries the connection and, on failure, shows a message and disables cb_1. connect_on_open turns
 * that result into an ActionEnd.
 */
#include "window/window_open.h"

#include "runtime/app_texts.h"
#include "runtime/files.h"
#include "window/w_db_upgrade.h"
#include "window/window_functions.h"
#include "window/window_texts.h"

#include <cstdlib>
#include <string>

bool development_run() {
    const char* flag = std::getenv("DB_UPGRADE_DEV");
    // Only the exact value "1" counts, so an unset variable, an empty one, "0" or "true" all keep
    // the controls hidden.
    return flag != nullptr && std::string(flag) == "1";
}

void open_window(w_db_upgrade& w, bool is_development_run) {
    w.is_runpath = current_directory();
    w.change_controls([is_development_run](Controls& controls) {
        // The four controls follow the flag together, both ways, so a normal run hides them even
        // if they start out visible; no other control is touched.
        for (ControlState* control : {&controls.cb_get, &controls.cb_put, &controls.lb_1, &controls.cbx_proc})
            control->visible = is_development_run;
    });
}

bool ue_postopen(w_db_upgrade& w) {
    // On success nothing else happens: no message box, and cb_1 keeps whatever state it had.
    if (wf_connect_db(w)) return true;
    w.view.message_box(gs_appname(), window_texts().cannot_connect);
    w.change_controls([](Controls& controls) { controls.cb_1.enabled = false; });
    return false;
}

ActionEnd connect_on_open(w_db_upgrade& w) { return end_of_connect(ue_postopen(w)); }
