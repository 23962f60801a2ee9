/*
 * Opens the main window and runs its message loop. The logic's open runs first, then the window is
 * centred, shown and painted. Only after that is ue_postopen posted.
 */
#include "win32/window_startup.h"

#include "win32/main_window.h"
#include "window/window_open.h"

#include <windows.h>

namespace {

void centre_on_screen(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // Without monitor information the window keeps the place CreateWindow gave it.
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
    RECT frame{};
    GetWindowRect(window, &frame);
    const RECT& area = monitor.rcWork;
    // A 1920-pixel-wide work area at left 0 and an 800-pixel frame give x = (1920 - 800) / 2 =
    // 560.
    const LONG x = area.left + ((area.right - area.left) - (frame.right - frame.left)) / 2;
    const LONG y = area.top + ((area.bottom - area.top) - (frame.bottom - frame.top)) / 2;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void open_main_window(MainWindow& window, bool is_development_run) {
    open_window(window.logic(), is_development_run);
    centre_on_screen(window.handle());
    ShowWindow(window.handle(), SW_SHOW);
    UpdateWindow(window.handle());
    window.post_ue_postopen();
}

int run_message_loop(MainWindow& window) {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The handle is read anew for each message, as it becomes null once the window is
        // destroyed. IsDialogMessageW moves the focus with Tab between the WS_TABSTOP controls.
        HWND dialog = window.handle();
        if (dialog != nullptr && IsDialogMessageW(dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // GetMessageW ends the loop with 0 on WM_QUIT, whose wParam is PostQuitMessage's code, or with
    // -1 on failure.
    return int(message.wParam);
}
