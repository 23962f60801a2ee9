/*
 * Builds the window over its services and makes the view the observer of both lists. A second
 * constructor copies the state onto another session. change_controls is the single place that
 * changes control states and reports them.
 */
#include "window/w_db_upgrade.h"

w_db_upgrade::w_db_upgrade(Session& session, View& view_, const Settings& store, const StepCatalogue& steps)
    : sqlca(session), view(view_), settings(store), catalogue(steps) {
    // Observers are set in the body, after lb_1 and lb_2 have been constructed, so that every
    // later list change reaches the view.
    lb_1.set_observer(&view);
    lb_2.set_observer(&view);
}

w_db_upgrade::w_db_upgrade(const w_db_upgrade& open, Session& session)
    : sqlca(session),
      view(open.view),
      settings(open.settings),
      catalogue(open.catalogue),
      lb_1(open.lb_1),
      lb_2(open.lb_2),
      is_runpath(open.is_runpath),
      ib_kelvoran(open.ib_kelvoran),
      is_kelvoran(open.is_kelvoran),
      controls_(open.controls_) {}

void w_db_upgrade::change_controls(const std::function<void(Controls&)>& change) {
    change(controls_);
    // The view gets the whole new state after each change, not just what the change touched.
    view.controls_changed(controls_);
}
