#pragma once

#include "qt/main_window.h"
#include "qt/qt_operator_services.h"
#include "runtime/odbc_session.h"
#include "runtime/settings.h"
#include "window/w_db_upgrade.h"

#include <memory>

// The application object: the session `sqlca` lives from start to end, the
// one window from open until the program ends. Needs a QApplication.
class db_upgrade_pos {
public:
    static constexpr const char* appname = "db_upgrade_pos";

    db_upgrade_pos();

    // Opens the window, runs until it is closed, then closes the session.
    // Returns the event loop's exit status.
    int run();

private:
    std::unique_ptr<Settings> settings_;
    OdbcSession sqlca_;
    QtOperatorServices ops_;
    MainWindow window_;  // the view of w_, so made first
    w_db_upgrade w_;
};
