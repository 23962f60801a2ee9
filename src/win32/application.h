#pragma once

#include "runtime/odbc_session.h"
#include "runtime/settings.h"
#include "win32/main_window.h"
#include "win32/win32_operator_services.h"
#include "window/w_db_upgrade.h"

#include <windows.h>

#include <memory>

// The application object: the session `sqlca` lives from start to end, the
// one window from open until the program ends.
class db_upgrade_pos {
public:
    explicit db_upgrade_pos(HINSTANCE instance);

    // Opens the window, runs until it is closed, then closes the session.
    // Returns the exit status of the message loop.
    int run();

private:
    std::unique_ptr<Settings> settings_;
    OdbcSession sqlca_;
    Win32OperatorServices ops_;
    MainWindow window_;  // the view of w_, so made first
    w_db_upgrade w_;
};
