/*
 * Hands members of w_db_upgrade to three subsystems. The connect call first labels a view unit
 * with the server and database it reads from the settings. The upgrade call passes the
 * script-directory rebuild as a callback, so the rebuild runs only when run_upgrade_steps invokes
 * it.
 */
#include "window/window_functions.h"

#include "procpack/script_dir_rebuild.h"
#include "runtime/unit_texts.h"
#include "session/connect_db.h"
#include "window/w_db_upgrade.h"

bool wf_connect_db(w_db_upgrade& w) {
    std::string server;
    std::string database;
    // SERVERNAME and DATABASE are read here only to label the connect unit; connect_db receives
    // the whole settings object itself.
    w.settings.read("SERVERNAME", server);
    w.settings.read("DATABASE", database);
    w.view.start_unit(UnitKind::connect, unit_text_connect(server, database));
    return connect_db(w.sqlca, w.view, w.settings, w.is_kelvoran, w.ib_kelvoran);
}

StepsOutcome wf_dbupgrade_2008(w_db_upgrade& w) {
    // The lambda captures w by reference, so every rebuild it triggers works on this same window's
    // connection, view and list boxes.
    return run_upgrade_steps(w.sqlca, w.view, w.catalogue, [&w] { return wf_exec_sql(w); });
}

RebuildOutcome wf_exec_sql(w_db_upgrade& w) {
    return rebuild_from_script_dir(w.sqlca, w.view, w.settings, w.lb_1, w.lb_2);
}
