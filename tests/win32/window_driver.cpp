// window_driver: drives db_upgrade_pos.exe, running in the same Wine prefix,
// as the operator does, and reports what it saw:
//   window_driver SCREENSHOT.bmp [MIDRUN.bmp]
// It finds the window and closes each message box with its OK button as the
// box appears. Once the window waits for the operator (no action runs, no box
// is open), it clicks cb_1 if that is enabled, and goes on closing boxes
// until the click's action has ended. Then it writes to standard output (UTF-8):
//   msgbox [title] text    each box, in order (line breaks in the text as \n)
//   lb_2: line             the progress list, top to bottom
//   cb_1: enabled|disabled
//   st_status: text        how the click (or, without one, the connection) ended
//   hpb_progress: empty|full|position/maximum, normal|red   (red: its bar colour)
// then the window's picture to SCREENSHOT.bmp, and clicks cb_2. With MIDRUN.bmp
// it also watches the status line and the bar while the click's action runs,
// adds a line for each status it saw,
//   status: text | bar: position
// and pictures the window to MIDRUN.bmp once a unit has taken two seconds.
// Every wait has a deadline; when one passes, exit status 1 and a line on
// standard error.

#include "screen_capture.h"
#include "win32/control_factory.h"
#include "win32/main_window.h"
#include "win32/window_class.h"

#include <windows.h>

#include <commctrl.h>
#include <fcntl.h>
#include <io.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class Deadline {
public:
    explicit Deadline(std::chrono::seconds allowed) : end_(Clock::now() + allowed) {}
    bool passed() const { return Clock::now() >= end_; }
    UINT remaining_ms() const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
        return left > 0 ? UINT(left) : 0;
    }

private:
    Clock::time_point end_;
};

[[noreturn]] void give_up(const char* what) {
    std::fprintf(stderr, "window_driver: %s\n", what);
    std::exit(1);
}

void pause() { Sleep(20); }

std::string utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::string one_line(const std::wstring& text) {
    std::string out;
    for (const char c : utf8(text)) {
        if (c == '\n') out += "\\n";
        else if (c != '\r') out += c;
    }
    return out;
}

// A message to a window of the program, answered within the deadline.
LRESULT ask(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const Deadline& deadline) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_NORMAL, deadline.remaining_ms(), &result))
        give_up("the window did not answer in time");
    return LRESULT(result);
}

std::wstring text_of(HWND window, const Deadline& deadline) {
    std::wstring text(size_t(ask(window, WM_GETTEXTLENGTH, 0, 0, deadline)) + 1, L'\0');
    text.resize(size_t(ask(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), deadline)));
    return text;
}

void wait_until_gone(HWND window, const Deadline& deadline) {
    while (IsWindow(window)) {
        if (deadline.passed()) give_up("a window did not close in time");
        pause();
    }
}

HWND find_main_window(const Deadline& deadline) {
    for (;;) {
        HWND window = FindWindowW(kMainWindowClass, nullptr);
        if (window != nullptr && IsWindowVisible(window)) return window;
        if (deadline.passed()) give_up("no window of db_upgrade_pos appeared in time");
        pause();
    }
}

bool has_class(HWND window, const wchar_t* name) {
    wchar_t found[32] = {};
    GetClassNameW(window, found, 32);
    return _wcsicmp(found, name) == 0;
}

BOOL CALLBACK take_message_box(HWND window, LPARAM found) {
    if (!has_class(window, L"#32770")) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// A message box of the program's thread, or none. A box exists before it
// shows: its thread may answer messages in between.
HWND open_message_box(DWORD thread) {
    HWND box = nullptr;
    EnumThreadWindows(thread, take_message_box, reinterpret_cast<LPARAM>(&box));
    return box;
}

BOOL CALLBACK take_text(HWND child, LPARAM found) {
    if (!has_class(child, L"Static") || GetWindowTextLengthW(child) == 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

std::string read_and_close(HWND box, HWND window, const Deadline& deadline) {
    while (!IsWindowVisible(box)) {
        if (deadline.passed()) give_up("a message box did not show in time");
        pause();
    }
    // Modal to the window: the operator can do nothing else meanwhile.
    if (GetWindow(box, GW_OWNER) != window || IsWindowEnabled(window)) give_up("a message box not modal to the window");
    HWND text = nullptr;
    EnumChildWindows(box, take_text, reinterpret_cast<LPARAM>(&text));
    HWND ok = GetDlgItem(box, IDOK);
    if (text == nullptr || ok == nullptr) give_up("a message box without a text or an OK button");
    const std::string line = "msgbox [" + one_line(text_of(box, deadline)) + "] " + one_line(text_of(text, deadline));
    PostMessageW(ok, BM_CLICK, 0, 0);
    wait_until_gone(box, deadline);
    return line;
}

// The status line and the bar while an action runs, each change once, and
// the picture of the window in the middle of the run.
struct RunWatch {
    const wchar_t* midrun_picture = nullptr;  // none: not watched
    std::vector<std::string> seen;
    bool pictured = false;

    void look(HWND window, const Deadline& deadline) {
        if (midrun_picture == nullptr) return;
        const std::wstring status = text_of(GetDlgItem(window, control_id("st_status")), deadline);
        const LRESULT position = ask(GetDlgItem(window, control_id("hpb_progress")), PBM_GETPOS, 0, 0, deadline);
        const std::string line = "status: " + one_line(status) + " | bar: " + std::to_string(position);
        if (seen.empty() || seen.back() != line) seen.push_back(line);
        if (!pictured && status.find(L"（已用 2 秒）") != std::wstring::npos) {
            RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            if (!capture_window(window, midrun_picture)) give_up("cannot write the picture of the running window");
            pictured = true;
        }
    }
};

// Closes the boxes as they come until the window waits for the operator: no
// action runs, and no box is open.
void close_boxes_until_waiting(HWND window, const Deadline& deadline, std::vector<std::string>& boxes, RunWatch& watch) {
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    while (!deadline.passed()) {
        if (HWND box = open_message_box(thread)) {
            boxes.push_back(read_and_close(box, window, deadline));
            continue;
        }
        if (ask(window, kActionRunningQuery, 0, 0, deadline) == 0 && open_message_box(thread) == nullptr) return;
        watch.look(window, deadline);
        pause();
    }
    give_up("the window did not come to wait for the operator in time");
}

std::vector<std::string> run_upgrade(HWND window, const Deadline& deadline, RunWatch& watch) {
    std::vector<std::string> boxes;
    RunWatch unwatched;
    close_boxes_until_waiting(window, deadline, boxes, unwatched);
    HWND cb_1 = GetDlgItem(window, control_id("cb_1"));
    if (!IsWindowEnabled(cb_1)) return boxes;
    // The click starts the action on the window's worker and returns.
    ask(cb_1, BM_CLICK, 0, 0, deadline);
    close_boxes_until_waiting(window, deadline, boxes, watch);
    return boxes;
}

std::string bar_line(HWND bar, const Deadline& deadline) {
    const LRESULT position = ask(bar, PBM_GETPOS, 0, 0, deadline);
    const LRESULT maximum = ask(bar, PBM_GETRANGE, FALSE, 0, deadline);
    const bool red = COLORREF(ask(bar, PBM_GETBARCOLOR, 0, 0, deadline)) == RGB(255, 0, 0);
    const std::string fill = position == 0               ? "empty"
                             : position == maximum ? "full"
                                                   : std::to_string(position) + "/" + std::to_string(maximum);
    return "hpb_progress: " + fill + (red ? ", red" : ", normal");
}

std::vector<std::string> window_state(HWND window, const Deadline& deadline) {
    HWND lb_2 = GetDlgItem(window, control_id("lb_2"));
    std::vector<std::string> lines;
    const auto count = ask(lb_2, LB_GETCOUNT, 0, 0, deadline);
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring line(size_t(ask(lb_2, LB_GETTEXTLEN, WPARAM(i), 0, deadline)) + 1, L'\0');
        line.resize(size_t(ask(lb_2, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line.data()), deadline)));
        lines.push_back("lb_2: " + one_line(line));
    }
    lines.push_back(IsWindowEnabled(GetDlgItem(window, control_id("cb_1"))) ? "cb_1: enabled" : "cb_1: disabled");
    lines.push_back("st_status: " + one_line(text_of(GetDlgItem(window, control_id("st_status")), deadline)));
    lines.push_back(bar_line(GetDlgItem(window, control_id("hpb_progress")), deadline));
    return lines;
}

void print(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2 && argc != 3) give_up("usage: window_driver SCREENSHOT.bmp [MIDRUN.bmp]");
    _setmode(_fileno(stdout), _O_BINARY);
    HWND window = find_main_window(Deadline(std::chrono::seconds(20)));
    const Deadline deadline(std::chrono::seconds(40));
    RunWatch watch{argc == 3 ? argv[2] : nullptr, {}, false};
    print(run_upgrade(window, deadline, watch));
    print(window_state(window, deadline));
    print(watch.seen);
    // What is still to be painted, painted now (the window waits for the
    // operator, so its thread answers at once).
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (!capture_window(window, argv[1])) give_up("cannot write the screenshot");
    PostMessageW(GetDlgItem(window, control_id("cb_2")), BM_CLICK, 0, 0);
    wait_until_gone(window, deadline);
    return 0;
}
