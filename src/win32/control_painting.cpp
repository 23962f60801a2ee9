/*
 * Turns the control table's colour entries into COLORREF values and paints with them: the window
 * background, the colours of a static-coloured control, and the owner-drawn static texts. A Paint
 * is a literal RGB, the system button face, or "inherited". Each use supplies its own fallback:
 * the window falls back to COLOR_3DFACE, text to COLOR_WINDOWTEXT, and a control's background to
 * the window's resolved background.
 */
#include "win32/control_painting.h"

#include "win32/win32_text.h"

#include <string>

namespace {

COLORREF colour_of(const Paint& paint, COLORREF inherited) {
    switch (paint.source) {
        case Paint::Source::rgb:
            return RGB(paint.red, paint.green, paint.blue);
        case Paint::Source::button_face:
            return GetSysColor(COLOR_BTNFACE);
        case Paint::Source::inherited:
            return inherited;
    }
    // Reached only for a source value outside the three cases; it then acts as inherited.
    return inherited;
}

COLORREF window_background() { return colour_of(window_spec().background, GetSysColor(COLOR_3DFACE)); }

COLORREF text_colour(const ControlSpec& spec) { return colour_of(spec.text_colour, GetSysColor(COLOR_WINDOWTEXT)); }

COLORREF background_colour(const ControlSpec& spec) { return colour_of(spec.background, window_background()); }

HBRUSH solid_brush(HDC dc, COLORREF colour) {
    // The stock DC brush paints in the colour last set on this dc, so the brush returned is only
    // good for this dc until the next call recolours it.
    SetDCBrushColor(dc, colour);
    return static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
}

}  // namespace

void erase_window_background(HWND window, HDC dc) {
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, solid_brush(dc, window_background()));
}

HBRUSH control_colours(const ControlSpec& spec, HDC dc) {
    const COLORREF background = background_colour(spec);
    SetTextColor(dc, text_colour(spec));
    SetBkColor(dc, background);
    return solid_brush(dc, background);
}

void draw_static_text(const ControlSpec& spec, const DRAWITEMSTRUCT& item, bool failed) {
    HDC dc = item.hDC;
    RECT box = item.rcItem;
    // The whole item box is filled before the empty-text check, so clearing a text also erases
    // what was drawn before.
    FillRect(dc, &box, solid_brush(dc, background_colour(spec)));
    const std::wstring text = text_of(item.hwndItem);
    if (text.empty()) return;
    // DrawTextW uses the font selected into the dc, so the control's own font from WM_SETFONT is
    // selected here.
    const auto font = reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = SelectObject(dc, font);
    SetTextColor(dc, failed ? RGB(255, 0, 0) : text_colour(spec));
    SetBkMode(dc, TRANSPARENT);
    const UINT vertical = spec.font.underline ? DT_BOTTOM : DT_VCENTER;
    DrawTextW(dc, text.c_str(), int(text.size()), &box, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX | vertical);
    // Put the previous font back, so the dc returns to the control as it came.
    SelectObject(dc, previous);
}
