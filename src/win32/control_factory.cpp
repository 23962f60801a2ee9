#include "win32/control_factory.h"

#include "win32/win32_text.h"

#include <commctrl.h>

namespace {

struct ClassAndStyle {
    const wchar_t* window_class;
    DWORD style;
};

ClassAndStyle class_and_style(ControlKind kind) {
    switch (kind) {
        case ControlKind::static_text: return {L"STATIC", SS_OWNERDRAW};
        case ControlKind::group_box: return {L"BUTTON", BS_GROUPBOX};
        case ControlKind::check_box: return {L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP};
        case ControlKind::command_button: return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP};
        // Unsorted, and exactly as high as the layout says rather than a
        // whole number of lines.
        case ControlKind::list_box:
            return {L"LISTBOX", LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP};
        case ControlKind::progress_bar: return {PROGRESS_CLASSW, PBS_SMOOTH};
    }
    return {L"STATIC", 0};
}

HFONT font_for(const FontSpec& spec, const Scaling& scaling, std::vector<FontHandle>& fonts) {
    if (spec.family == nullptr) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // The Chinese character set: where the face is missing, the font mapper
    // then still picks one with Chinese glyphs.
    const DWORD pitch = spec.fixed_pitch ? FIXED_PITCH : DEFAULT_PITCH;
    HFONT font = CreateFontW(scaling.font_height(spec.points), 0, 0, 0, spec.bold ? FW_BOLD : FW_NORMAL, FALSE,
                             spec.underline ? TRUE : FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitch | FF_DONTCARE,
                             wide_from_utf8(spec.family).c_str());
    if (font == nullptr) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    fonts.emplace_back(font);
    return font;
}

}  // namespace

Scaling screen_scaling() {
    HDC screen = GetDC(nullptr);
    const Scaling scaling{GetDeviceCaps(screen, LOGPIXELSY)};
    ReleaseDC(nullptr, screen);
    return scaling;
}

int control_id(std::string_view name) {
    const std::span<const ControlSpec> table = control_table();
    for (size_t row = 0; row < table.size(); ++row)
        if (name == table[row].name) return kFirstControlId + int(row);
    return 0;
}

const ControlSpec* control_spec(int id) {
    const std::span<const ControlSpec> table = control_table();
    const int row = id - kFirstControlId;
    return row >= 0 && row < int(table.size()) ? &table[size_t(row)] : nullptr;
}

HWND create_control(const ControlSpec& spec, HWND parent) {
    if (spec.kind == ControlKind::progress_bar) {
        // The bar's class is the common controls' own; registering is cheap
        // and harmless when done already.
        INITCOMMONCONTROLSEX classes{sizeof classes, ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&classes);
    }
    const ClassAndStyle kind = class_and_style(spec.kind);
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    // Siblings overlap (the banner title lies on its panel, the group box
    // behind what it frames): each clips the siblings in front of it.
    HWND control = CreateWindowExW(spec.sunken_border ? WS_EX_CLIENTEDGE : 0, kind.window_class,
                                   wide_from_utf8(spec.text).c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | kind.style,
                                   0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id(spec.name))),
                                   instance, nullptr);
    if (control != nullptr) SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return control;
}

void place_control(HWND control, const ControlSpec& spec, const Scaling& scaling, std::vector<FontHandle>& fonts) {
    const PixelRect rect = to_pixels(spec.rect);
    SetWindowPos(control, nullptr, scaling.pixels(rect.x), scaling.pixels(rect.y), scaling.pixels(rect.width),
                 scaling.pixels(rect.height), SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_for(spec.font, scaling, fonts)), TRUE);
}
