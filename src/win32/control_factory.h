#pragma once

#include "window/control_table.h"

#include <windows.h>

#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

// The screen's dots per inch: the layout's pixels are 96-DPI pixels, and the
// program declares itself DPI-aware, so it scales them itself.
struct Scaling {
    int dpi = 96;
    int pixels(int logical) const { return MulDiv(logical, dpi, 96); }
    // The height to ask of CreateFont for a face of `points` points.
    int font_height(int points) const { return -MulDiv(points, dpi, 72); }
};
Scaling screen_scaling();

struct FontDeleter {
    void operator()(HFONT font) const { DeleteObject(font); }
};
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// Each control's child-window identifier is its row in the control table,
// counted from kFirstControlId, so that the identifier leads back to the row.
inline constexpr int kFirstControlId = 1000;
int control_id(std::string_view name);    // 0 for a name that is not in the table
const ControlSpec* control_spec(int id);  // nullptr for an identifier that is not

// Creates the child window for one row of the control table, with its
// identifier, text and border, behind the children made before it; it gets
// its place and font from place_control. Static texts are owner-drawn
// (control_painting.h).
HWND create_control(const ControlSpec& spec, HWND parent);

// Gives a control its row's geometry and font at `scaling`. `fonts` keeps
// the font made for it, which must outlive its use by the control.
void place_control(HWND control, const ControlSpec& spec, const Scaling& scaling, std::vector<FontHandle>& fonts);
