/*
 * Shows message boxes and beeps, and keeps a stack of the pointers that busy stretches replaced,
 * so nested stretches restore them in reverse order.
 */
#include "win32/win32_operator_services.h"

#include "win32/win32_text.h"

namespace {

HCURSOR busy_cursor() { return LoadCursorW(nullptr, IDC_WAIT); }

}  // namespace

void Win32OperatorServices::message_box(const std::string& title, const std::string& text) {
    MessageBoxW(GetActiveWindow(), wide_from_ansi(text).c_str(), wide_from_ansi(title).c_str(),
                MB_OK | MB_ICONINFORMATION);
    // The busy pointer that the box replaced comes back before the pointer moves.
    if (!saved_.empty()) SetCursor(busy_cursor());
}

void Win32OperatorServices::beep(int times) {
    for (int i = 0; i < times; ++i) MessageBeep(MB_OK);
}

void Win32OperatorServices::push_busy_pointer() { saved_.push_back(SetCursor(busy_cursor())); }

void Win32OperatorServices::restore_pointer() {
    // A restore without a matching push does nothing.
    if (saved_.empty()) return;
    SetCursor(saved_.back());
    saved_.pop_back();
}
