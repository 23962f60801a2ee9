#pragma once

#include "window/action_end.h"

class w_db_upgrade;

// True when DB_UPGRADE_DEV=1: the maintenance controls are shown.
bool development_run();

// The window's open step: maintenance controls shown or hidden, `is_runpath`
// set to the current directory.
void open_window(w_db_upgrade& w, bool is_development_run);

// Runs once the window is on screen: connects, and on failure tells the
// operator and disables the upgrade button. Returns whether it connected.
bool ue_postopen(w_db_upgrade& w);

// ue_postopen as an action of a front end: it ends saying whether it connected.
ActionEnd connect_on_open(w_db_upgrade& w);
