#pragma once

#include "window/layout_units.h"

#include <span>

enum class ControlKind { static_text, group_box, check_box, command_button, list_box, progress_bar };

struct FontSpec {
    const char* family;  // UTF-8; nullptr keeps the toolkit's default font
    int points;
    bool bold;
    bool underline;
    bool fixed_pitch;
};

// A colour that a control either inherits from the window, sets itself, or
// takes from the style's button face.
struct Paint {
    enum class Source { inherited, rgb, button_face };
    Source source;
    int red, green, blue;
};

struct ControlSpec {
    const char* name;  // the control's name in the system; front ends find the control by it
    ControlKind kind;
    const char* text;  // UTF-8; "&" marks an access key, "&&" shows one "&"
    LayoutRect rect;   // layout units
    FontSpec font;
    Paint text_colour;
    Paint background;
    bool sunken_border;
};

struct WindowSpec {
    const char* title;  // UTF-8
    int width_units;
    int height_units;
    Paint background;
};

// The fifteen controls of w_db_upgrade in the window's own list order, which
// is also their stacking order from front to back, and behind them the two
// that show how far a running action has come: its status line and its bar,
// in the band between lb_2 and the buttons.
std::span<const ControlSpec> control_table();

const WindowSpec& window_spec();
