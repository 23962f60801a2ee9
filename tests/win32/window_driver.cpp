// window_driver: drives db_upgrade_pos.exe, running in the same Wine prefix,
// as the operator does, and reports what it saw:
//   window_driver SCREENSHOT.bmp
// It finds the window, closes each message box with its OK button as the box
// appears, and clicks cb_1 once the window waits with cb_1 enabled. When cb_1
// is disabled and no box is open, it writes to standard output (UTF-8):
//   msgbox [title] text    each box, in order (line breaks in the text as \n)
//   lb_2: line             the progress list, top to bottom
// then the window's picture to SCREENSHOT.bmp, and clicks cb_2. Every wait has
// a deadline; when one passes, exit status 1 and a line on standard error.

#include "screen_capture.h"
#include "win32/control_factory.h"
#include "win32/window_class.h"

#include <windows.h>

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
    if (!IsWindowVisible(window) || !has_class(window, L"#32770")) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// A message box that the program's thread shows, or none.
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

// Closes the boxes as they come and clicks cb_1 once, until cb_1 is disabled
// with no box open. A message that the window answers shows that its thread
// reads messages again: it is waiting, or a box of it is open.
std::vector<std::string> run_upgrade(HWND window, const Deadline& deadline) {
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    HWND cb_1 = GetDlgItem(window, control_id("cb_1"));
    std::vector<std::string> boxes;
    bool clicked = false;
    while (!deadline.passed()) {
        if (HWND box = open_message_box(thread)) {
            boxes.push_back(read_and_close(box, window, deadline));
            continue;
        }
        ask(window, WM_NULL, 0, 0, deadline);
        if (open_message_box(thread) != nullptr) continue;
        if (!IsWindowEnabled(cb_1)) return boxes;
        if (!clicked) PostMessageW(cb_1, BM_CLICK, 0, 0);
        clicked = true;
        pause();
    }
    give_up("the upgrade did not end in time");
}

std::vector<std::string> progress_lines(HWND window, const Deadline& deadline) {
    HWND lb_2 = GetDlgItem(window, control_id("lb_2"));
    std::vector<std::string> lines;
    const auto count = ask(lb_2, LB_GETCOUNT, 0, 0, deadline);
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring line(size_t(ask(lb_2, LB_GETTEXTLEN, WPARAM(i), 0, deadline)) + 1, L'\0');
        line.resize(size_t(ask(lb_2, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line.data()), deadline)));
        lines.push_back("lb_2: " + one_line(line));
    }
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
    if (argc != 2) give_up("usage: window_driver SCREENSHOT.bmp");
    _setmode(_fileno(stdout), _O_BINARY);
    HWND window = find_main_window(Deadline(std::chrono::seconds(20)));
    const Deadline deadline(std::chrono::seconds(40));
    print(run_upgrade(window, deadline));
    print(progress_lines(window, deadline));
    // Once more through the message loop, so that the window has painted.
    ask(window, WM_NULL, 0, 0, deadline);
    if (!capture_window(window, argv[1])) give_up("cannot write the screenshot");
    PostMessageW(GetDlgItem(window, control_id("cb_2")), BM_CLICK, 0, 0);
    wait_until_gone(window, deadline);
    return 0;
}
