/*
 * Converts the window's UTF-8 literals and the engine's GBK text to UTF-16, and reads a window's
 * text as a wide string.
 */
#include "win32/win32_text.h"

#include "runtime/codepage.h"

#include <windows.h>

#include <cstring>

std::wstring wide_from_utf8(const char* utf8) {
    const int length = int(std::strlen(utf8));
    if (length == 0) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8, length, nullptr, 0);
    // A failed conversion (size 0) gives an empty string.
    std::wstring wide(size_t(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, utf8, length, wide.data(), size);
    return wide;
}

std::wstring wide_from_ansi(const std::string& ansi) {
    const std::u16string utf16 = ansi_to_utf16(ansi);
    // Each UTF-16 unit is copied unchanged into wchar_t, which on Windows is 16 bits wide.
    return std::wstring(utf16.begin(), utf16.end());
}

std::wstring text_of(HWND window) {
    // One extra character leaves room for the terminating null. The string is then cut to the
    // count actually copied.
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}
