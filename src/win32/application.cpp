#include "win32/application.h"

#include "runtime/settings_store.h"
#include "win32/window_startup.h"
#include "window/click_actions.h"
#include "window/window_open.h"

db_upgrade_pos::db_upgrade_pos(HINSTANCE instance)
    : settings_(open_settings()),
      sqlca_(odbc_driver_name(*settings_)),
      window_(instance, ops_, window_click_actions()),
      w_(sqlca_, window_, *settings_) {
    window_.attach(w_);
}

int db_upgrade_pos::run() {
    open_main_window(window_, development_run());
    const int status = run_message_loop(window_);
    // Also when the session never connected; the outcome is of no interest
    // on the way out.
    sqlca_.disconnect();
    return status;
}
