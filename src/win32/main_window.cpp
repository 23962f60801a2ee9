#include "win32/main_window.h"

#include "win32/control_painting.h"
#include "win32/list_view.h"
#include "win32/win32_text.h"
#include "window/control_table.h"
#include "window/w_db_upgrade.h"
#include "window/window_open.h"

#include <commctrl.h>

#include <string_view>

namespace {

// A call of the worker: lparam points at the std::function to run.
constexpr UINT kCrossedCall = WM_APP + 1;
constexpr UINT kUePostopen = WM_APP + 3;
constexpr UINT_PTR kSecondsTimer = 1;

// A bar with no total yet runs to and fro (the connection, the lock).
void show_bar(HWND bar, int number, int total) {
    const LONG_PTR style = GetWindowLongPtrW(bar, GWL_STYLE);
    const bool busy = total == 0;
    if (busy != ((style & PBS_MARQUEE) != 0))
        SetWindowLongPtrW(bar, GWL_STYLE, busy ? style | PBS_MARQUEE : style & ~LONG_PTR(PBS_MARQUEE));
    SendMessageW(bar, PBM_SETMARQUEE, busy ? TRUE : FALSE, 0);
    if (busy) return;
    SendMessageW(bar, PBM_SETRANGE32, 0, total);
    SendMessageW(bar, PBM_SETPOS, WPARAM(number), 0);
}

// The error state is what a themed bar shows in red; the bar colour is what
// the classic, unthemed one shows.
void show_bar_failure(HWND bar, bool failed) {
    SendMessageW(bar, PBM_SETSTATE, failed ? PBST_ERROR : PBST_NORMAL, 0);
    SendMessageW(bar, PBM_SETBARCOLOR, 0, failed ? LPARAM(RGB(255, 0, 0)) : LPARAM(CLR_DEFAULT));
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, OperatorServices& ops, ClickActions actions)
    : CrossingView(ops),
      actions_(std::move(actions)),
      end_program_([] { ExitProcess(0); }),
      runner_([this](const std::function<void()>& call) { cross(call); }) {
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
    while (runner_.running()) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    if (window_ != nullptr) DestroyWindow(window_);
}

void MainWindow::attach(w_db_upgrade& w) {
    w_ = &w;
    show_controls(w.controls());
    show_list(w.lb_1);
    show_list(w.lb_2);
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

void MainWindow::cross(const std::function<void()>& call) {
    if (GetCurrentThreadId() == thread_)
        call();
    else
        SendMessageW(window_, kCrossedCall, 0, reinterpret_cast<LPARAM>(&call));
}

bool MainWindow::run_action(const WindowAction& action) {
    if (w_ == nullptr || !action || runner_.running()) return false;
    clear_units();
    progress_.action_started();
    show_progress();
    // A unit starts at any moment: looking four times a second shows each of
    // its seconds within a quarter of one.
    SetTimer(window_, kSecondsTimer, 250, nullptr);
    return runner_.start(*w_, action, [this](const ActionEnd& end) { action_ended(end); });
}

void MainWindow::post_ue_postopen() { PostMessageW(window_, kUePostopen, 0, 0); }

void MainWindow::action_ended(const ActionEnd& end) {
    connecting_ = false;
    KillTimer(window_, kSecondsTimer);
    progress_.action_ended(end);
    show_progress();
}

void MainWindow::show_controls(const Controls& controls) {
    shown_ = controls;
    for (const FollowedControl& followed : followed_controls()) {
        const ControlState& state = controls.*followed.state;
        HWND widget = control(followed.name);
        ShowWindow(widget, state.visible ? SW_SHOWNA : SW_HIDE);
        EnableWindow(widget, state.enabled ? TRUE : FALSE);
    }
    SendMessageW(control("cbx_proc"), BM_SETCHECK, controls.cbx_proc_checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void MainWindow::show_line(const ListBox& list, int position, const std::string& text) {
    insert_line(control(list.name().c_str()), position, text);
}

void MainWindow::show_list(const ListBox& list) { show_all(control(list.name().c_str()), list); }

void MainWindow::show_unit(UnitKind kind, int number, int total, const std::string& text) {
    progress_.unit_started(kind, number, total, text);
    show_progress();
}

void MainWindow::show_progress() {
    HWND status = control("st_status");
    const std::wstring line = wide_from_ansi(progress_.status_line());
    // The line's colour follows the failure: drawn anew when either changes.
    if (line != text_of(status) || progress_.failed() != status_failed_) {
        SetWindowTextW(status, line.c_str());
        status_failed_ = progress_.failed();
        InvalidateRect(status, nullptr, TRUE);
    }
    HWND bar = control("hpb_progress");
    show_bar(bar, progress_.number(), progress_.total());
    show_bar_failure(bar, progress_.failed());
}

HWND MainWindow::control(const char* name) const { return GetDlgItem(window_, control_id(name)); }

// While an action runs the logic is the worker's: a tick would change what
// the running click reads, so the box goes back to what the logic holds.
void MainWindow::check_box_clicked() {
    const bool checked = SendMessageW(control("cbx_proc"), BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (w_ == nullptr || checked == shown_.cbx_proc_checked) return;
    if (runner_.running())
        SendMessageW(control("cbx_proc"), BM_SETCHECK, shown_.cbx_proc_checked ? BST_CHECKED : BST_UNCHECKED, 0);
    else
        cbx_proc_toggled(*w_, checked);
}

void MainWindow::close_asked() {
    if (connecting_) end_program_();
    if (!runner_.running()) {
        DestroyWindow(window_);
        return;
    }
    progress_.close_refused();
    show_progress();
}

void MainWindow::clicked(int id) {
    const ControlSpec* spec = control_spec(id);
    if (spec == nullptr) return;
    const std::string_view name = spec->name;
    if (name == "cb_2")
        SendMessageW(window_, WM_CLOSE, 0, 0);
    else if (name == "cbx_proc")
        check_box_clicked();
    else if (const WindowAction* action = actions_.action_for(name))
        run_action(*action);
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
            draw_static_text(*spec, item, /*failed=*/spec->name == std::string_view("st_status") && status_failed_);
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
        // The thread reads messages while an action runs, and the pointer
        // would turn back into the class's arrow at the next move.
        case WM_SETCURSOR:
            if (!busy_pointer_shown() || LOWORD(lparam) != HTCLIENT) break;
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        case WM_TIMER:
            if (wparam != kSecondsTimer) break;
            show_progress();
            return 0;
        case kCrossedCall:
            (*reinterpret_cast<const std::function<void()>*>(lparam))();
            return 0;
        case kUePostopen:
            connecting_ = run_action(connect_on_open);
            return 0;
        case kActionRunningQuery:
            return runner_.running() ? 1 : 0;
        case WM_CLOSE:
            close_asked();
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
