#include "win32/main_window.h"

#include "win32/control_painting.h"
#include "win32/list_view.h"
#include "win32/win32_text.h"
#include "window/control_table.h"
#include "window/w_db_upgrade.h"
#include "window/window_open.h"

#include <string_view>

namespace {

constexpr UINT kUePostopen = WM_APP + 1;

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, OperatorServices& ops, ClickActions actions)
    : ForwardingView(ops), actions_(std::move(actions)) {
    const WindowSpec& spec = window_spec();
    const Scaling scaling = screen_scaling();
    const PixelSize size = to_pixels(spec.width_units, spec.height_units);
    // The border stays resizable, but nothing follows the size: the controls
    // keep their places, as the layout was drawn for this one size.
    window_ = create_main_window(instance, *this, wide_from_utf8(spec.title).c_str(), scaling.pixels(size.width),
                                 scaling.pixels(size.height));
    create_controls(scaling);
}

MainWindow::~MainWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
}

void MainWindow::attach(w_db_upgrade& w) {
    w_ = &w;
    controls_changed(w.controls());
    list_reset(w.lb_1);
    list_reset(w.lb_2);
}

void MainWindow::create_controls(const Scaling& scaling) {
    for (const ControlSpec& spec : control_table()) create_control(spec, window_);
    lay_out(scaling);
}

void MainWindow::lay_out(const Scaling& scaling) {
    std::vector<FontHandle> fonts;
    for (const ControlSpec& spec : control_table()) place_control(control(spec.name), spec, scaling, fonts);
    fonts_ = std::move(fonts);  // the previous fonts go only now that no control uses them
}

void MainWindow::post_ue_postopen() { PostMessageW(window_, kUePostopen, 0, 0); }

void MainWindow::run_action(const WindowAction& action) {
    if (w_ != nullptr) runner_.run(*w_, action);
}

void MainWindow::controls_changed(const Controls& controls) {
    for (const FollowedControl& followed : followed_controls()) {
        const ControlState& state = controls.*followed.state;
        HWND widget = control(followed.name);
        ShowWindow(widget, state.visible ? SW_SHOWNA : SW_HIDE);
        EnableWindow(widget, state.enabled ? TRUE : FALSE);
    }
    SendMessageW(control("cbx_proc"), BM_SETCHECK, controls.cbx_proc_checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void MainWindow::line_inserted(const ListBox& list, int position, const std::string& text) {
    HWND view = control(list.name().c_str());
    insert_line(view, position, text);
    if (list.name() != "lb_2") return;
    // The progress list fills during a long run that holds this thread.
    // Painted now, each line shows as it comes; no message is dispatched, so
    // no click can start anything in between.
    UpdateWindow(view);
}

void MainWindow::list_reset(const ListBox& list) { show_all(control(list.name().c_str()), list); }

HWND MainWindow::control(const char* name) const { return GetDlgItem(window_, control_id(name)); }

void MainWindow::clicked(int id) {
    const ControlSpec* spec = control_spec(id);
    if (spec == nullptr) return;
    const std::string_view name = spec->name;
    if (name == "cb_2") {
        SendMessageW(window_, WM_CLOSE, 0, 0);
    } else if (name == "cbx_proc") {
        const bool checked = SendMessageW(control("cbx_proc"), BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (w_ != nullptr) cbx_proc_toggled(*w_, checked);
    } else if (const WindowAction* action = actions_.action_for(name)) {
        run_action(*action);
    }
}

LRESULT MainWindow::handle_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wparam) != BN_CLICKED || lparam == 0) break;
            clicked(LOWORD(wparam));
            return 0;
        case WM_CTLCOLORSTATIC:
            if (const ControlSpec* spec = control_spec(GetDlgCtrlID(reinterpret_cast<HWND>(lparam))))
                return reinterpret_cast<LRESULT>(control_colours(*spec, reinterpret_cast<HDC>(wparam)));
            break;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
            const ControlSpec* spec = control_spec(int(item.CtlID));
            if (spec == nullptr || spec->kind != ControlKind::static_text) break;
            draw_static_text(*spec, item);
            return TRUE;
        }
        // Moved to a screen of another scale (the program is DPI-aware per
        // screen): the frame takes the size Windows suggests, the controls
        // their places and fonts at the new scale.
        case WM_DPICHANGED: {
            const RECT& suggested = *reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                         suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
            lay_out(Scaling{HIWORD(wparam)});
            return 0;
        }
        case WM_ERASEBKGND:
            erase_window_background(window, reinterpret_cast<HDC>(wparam));
            return 1;
        case kUePostopen:
            run_action([](w_db_upgrade& w) { ue_postopen(w); });
            return 0;
        case WM_CLOSE:
            if (!runner_.running()) DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY:
            window_ = nullptr;
            break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}
