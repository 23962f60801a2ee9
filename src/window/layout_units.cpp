/*
 * Converts layout units to logical pixels by multiplying by the across or down factor and rounding
 * to the nearest integer. For example, x = 23 gives 23 × 0.229 = 5.267, which rounds to 5.
 */
#include "window/layout_units.h"

#include <cmath>

int units_across_to_pixels(int units) { return int(std::lround(units * kPixelsPerUnitAcross)); }

int units_down_to_pixels(int units) { return int(std::lround(units * kPixelsPerUnitDown)); }

PixelRect to_pixels(const LayoutRect& rect) {
    return {units_across_to_pixels(rect.x), units_down_to_pixels(rect.y), units_across_to_pixels(rect.width),
            units_down_to_pixels(rect.height)};
}

PixelSize to_pixels(int width_units, int height_units) {
    return {units_across_to_pixels(width_units), units_down_to_pixels(height_units)};
}
