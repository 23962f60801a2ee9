#pragma once

#include <windows.h>

#include <string>

// Text at the Win32 edge of the window. The window's own literals (the control
// table) are UTF-8; the engine's texts are ANSI (GBK). Both become UTF-16 for
// the wide entry points, GBK always as code page 936 and never as the
// process's code page, so that the window reads right on any Windows.

std::wstring wide_from_utf8(const char* utf8);
std::wstring wide_from_ansi(const std::string& ansi);

// The text of a window or control, as the window's own thread reads it.
std::wstring text_of(HWND window);
