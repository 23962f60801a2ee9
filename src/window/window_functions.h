#pragma once

#include "upgrade/upgrade_steps.h"

class w_db_upgrade;

// The window functions of w_db_upgrade. Each hands the members of the window
// that its subsystem uses on to it; the subsystem's header says what it does.

// connect_db (session/connect_db.h) into is_kelvoran and ib_kelvoran.
bool wf_connect_db(w_db_upgrade& w);

// run_upgrade_steps (upgrade/upgrade_steps.h), with wf_exec_sql as its rebuild.
StepsOutcome wf_dbupgrade_2008(w_db_upgrade& w);

// rebuild_from_script_dir (procpack/script_dir_rebuild.h), listing into lb_1
// and reporting progress in lb_2.
RebuildOutcome wf_exec_sql(w_db_upgrade& w);
