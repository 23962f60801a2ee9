#pragma once

#include <windows.h>

// Receives the messages of the main window.
class MessageHandler {
public:
    virtual LRESULT handle_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) = 0;

protected:
    ~MessageHandler() = default;
};

// The window class of the main window, by the window's name in the system.
inline constexpr wchar_t kMainWindowClass[] = L"w_db_upgrade";

// Creates the main window, hidden, its client area `client_width` by
// `client_height` pixels: a title bar with the system menu and the close
// button, no minimize or maximize box, a resizable border. Its messages go
// to `handler` from WM_NCCREATE until it is destroyed; `handler` must
// outlive it. The class is registered on first use.
HWND create_main_window(HINSTANCE instance, MessageHandler& handler, const wchar_t* title, int client_width,
                        int client_height);
