#pragma once

// The window is laid out in layout units, which are not square: one unit is a
// fraction of the system font's average character width across and of its
// height down. At 96 DPI that comes to the factors below. Every x and width
// goes through the one horizontal factor and every y and height through the
// one vertical factor, so the layout keeps its proportions; the toolkit's own
// high-DPI scaling then takes these logical pixels to the screen.
inline constexpr double kPixelsPerUnitAcross = 0.229;
inline constexpr double kPixelsPerUnitDown = 0.25;

struct LayoutRect {
    int x, y, width, height;
};

// A rectangle in logical pixels at 96 DPI.
struct PixelRect {
    int x, y, width, height;
};

struct PixelSize {
    int width, height;
};

int units_across_to_pixels(int units);
int units_down_to_pixels(int units);

PixelRect to_pixels(const LayoutRect& rect);
PixelSize to_pixels(int width_units, int height_units);
