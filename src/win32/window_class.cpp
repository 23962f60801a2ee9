#include "win32/window_class.h"

#include "win32/resources/resource_ids.h"

namespace {

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Messages before WM_NCCREATE (WM_GETMINMAXINFO) find no handler yet.
    auto* handler = reinterpret_cast<MessageHandler*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return handler != nullptr ? handler->handle_message(window, message, wparam, lparam)
                              : DefWindowProcW(window, message, wparam, lparam);
}

void register_class(HINSTANCE instance) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    // The program's own icon, at both sizes (none in a test program, which
    // then gets the system's).
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_PROGRAM));
    window_class.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON,
                                                         GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // No class brush: the window paints its own background colour.
    window_class.lpszClassName = kMainWindowClass;
    RegisterClassExW(&window_class);  // fails harmlessly when already registered
}

}  // namespace

HWND create_main_window(HINSTANCE instance, MessageHandler& handler, const wchar_t* title, int client_width,
                        int client_height) {
    register_class(instance);
    RECT outer{0, 0, client_width, client_height};
    AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
    return CreateWindowExW(0, kMainWindowClass, title, kStyle, CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left,
                           outer.bottom - outer.top, nullptr, nullptr, instance, &handler);
}
