#pragma once

#include <windows.h>

// Writes what the screen shows of `window`, its frame included, to a 24-bit
// BMP file. False when the screen cannot be read or the file not written.
bool capture_window(HWND window, const wchar_t* bmp_path);
