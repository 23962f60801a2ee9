#pragma once

#include "window/control_table.h"

class QWidget;

// Creates the Qt widget for one row of the control table, with its name,
// text, font, colours, border and geometry in pixels, as a child of `parent`.
// The new widget lies in front of its earlier siblings.
QWidget* create_control(const ControlSpec& spec, QWidget* parent);

// Gives `widget` the colours of a row: the text colour and, unless inherited,
// a background of its own.
void apply_colours(QWidget& widget, const Paint& text_colour, const Paint& background);
