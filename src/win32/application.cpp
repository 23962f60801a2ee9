#include "win32/application.h"

#include "runtime/settings_store.h"
#include "win32/window_startup.h"
#include "window/click_actions.h"
#include "window/window_open.h"

namespace {

// Until the window is destroyed. Dialog keys (Tab, the access keys of
// "数据库升级(&U)" and "退出(&E)") work as in a dialog.
int run_message_loop(HWND window) {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsWindow(window) && IsDialogMessageW(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return int(message.wParam);
}

}  // namespace

db_upgrade_pos::db_upgrade_pos(HINSTANCE instance)
    : settings_(open_settings()),
      sqlca_(odbc_driver_name(*settings_)),
      window_(instance, ops_, window_click_actions()),
      w_(sqlca_, window_, *settings_) {
    window_.attach(w_);
}

int db_upgrade_pos::run() {
    open_main_window(window_, development_run());
    const int status = run_message_loop(window_.handle());
    // Also when the session never connected; the outcome is of no interest
    // on the way out.
    sqlca_.disconnect();
    return status;
}
