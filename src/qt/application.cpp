#include "qt/application.h"

#include "qt/window_startup.h"
#include "runtime/settings_store.h"
#include "window/click_actions.h"
#include "window/window_open.h"

#include <QApplication>
#include <QString>

db_upgrade_pos::db_upgrade_pos()
    : settings_(open_settings()),
      sqlca_(odbc_driver_name(*settings_)),
      window_(ops_, window_click_actions()),
      w_(sqlca_, window_, *settings_) {
    QApplication::setApplicationName(QString::fromLatin1(appname));
    window_.attach(w_);
}

int db_upgrade_pos::run() {
    open_main_window(window_, development_run());
    const int status = QApplication::exec();
    // Also when the session never connected; the outcome is of no interest
    // on the way out.
    sqlca_.disconnect();
    return status;
}
