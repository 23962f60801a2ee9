#pragma once

#include <string>
#include <string_view>

// Conversion between the system code page (GBK, code page 936) and UTF-8.
// Only the edges use it: program literals once, the screen, the terminal and
// file-system names where the file system is not GBK.

// UTF-8 to GBK. A character GBK cannot hold becomes '?'.
std::string to_ansi(std::string_view utf8);

// GBK to UTF-8. A byte sequence that is not GBK becomes U+FFFD.
std::string from_ansi(std::string_view ansi);

// Exact conversions for names that must round-trip (file names): false, and
// `out` untouched, when the input does not convert without loss.
bool try_to_ansi(std::string_view utf8, std::string& out);
bool try_from_ansi(std::string_view ansi, std::string& out);

#ifdef _WIN32
// The Win32 edge: GBK and UTF-16 with code page 936 itself, never the
// process's code page, so that names and texts read right on any Windows.
// GBK to UTF-16: a byte sequence that is not GBK becomes U+FFFD.
std::u16string ansi_to_utf16(std::string_view ansi);
// UTF-16 to GBK: a character GBK cannot hold becomes '?'.
std::string utf16_to_ansi(std::u16string_view utf16);
// Exact: false, and `out` untouched, when GBK cannot hold the text.
bool try_utf16_to_ansi(std::u16string_view utf16, std::string& out);
#endif
