#pragma once

#include "runtime/list_box.h"

#include <windows.h>

#include <string>

// A Win32 list box showing a ListBox model: its lines are the model's items,
// GBK text shown through code page 936, and its horizontal scroll bar reaches
// the end of the longest line.

// After the model inserted `ansi_text` at `position` (1-based).
void insert_line(HWND list, int position, const std::string& ansi_text);

// After the model's items were replaced.
void show_all(HWND list, const ListBox& model);
