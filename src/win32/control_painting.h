#pragma once

#include "window/control_table.h"

#include <windows.h>

// The colours of the window and its controls, as the control table gives
// them. Brushes are the device context's own (DC_BRUSH), so none is held.

// WM_ERASEBKGND of the window: its background colour.
void erase_window_background(HWND window, HDC dc);

// WM_CTLCOLORSTATIC of a control (check box, group box): its text and
// background colours set on `dc`; the returned brush fills the background.
HBRUSH control_colours(const ControlSpec& spec, HDC dc);

// WM_DRAWITEM of a static text. Drawn here rather than by the control, so
// that it aligns as the Qt window aligns it: one line, vertically centred,
// an underlined text on the bottom edge (a stand-in face can be a little
// taller than the box, and would push the underline out of it); "&" shows
// as itself. A `failed` text is drawn in red whatever its row's colour.
void draw_static_text(const ControlSpec& spec, const DRAWITEMSTRUCT& item, bool failed = false);
