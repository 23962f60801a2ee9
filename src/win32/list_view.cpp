#include "win32/list_view.h"

#include "win32/win32_text.h"

namespace {

// A list box scrolls across only as far as it is told.
void widen_scroll_range(HWND list, const std::wstring& line) {
    HDC dc = GetDC(list);
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, line.c_str(), int(line.size()), &size);
    SelectObject(dc, previous);
    ReleaseDC(list, dc);
    // A few pixels more, so that the last character does not touch the edge.
    const LONG wanted = size.cx + 4;
    if (wanted > LONG(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0)))
        SendMessageW(list, LB_SETHORIZONTALEXTENT, WPARAM(wanted), 0);
}

void add_line(HWND list, int index, const std::string& ansi_text) {
    const std::wstring line = wide_from_ansi(ansi_text);
    SendMessageW(list, LB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(line.c_str()));
    widen_scroll_range(list, line);
}

}  // namespace

void insert_line(HWND list, int position, const std::string& ansi_text) { add_line(list, position - 1, ansi_text); }

void show_all(HWND list, const ListBox& model) {
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    SendMessageW(list, LB_SETHORIZONTALEXTENT, 0, 0);
    // -1: at the end.
    for (const std::string& item : model.items()) add_line(list, -1, item);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}
