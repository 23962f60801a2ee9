#pragma once

#include <string>
#include <string_view>

// Conversion between the system code page (GBK, code page 936) and UTF-8 or
// UTF-16. Only the edges use it: program literals once, the screen, the
// terminal, file-system names where the file system is not GBK, and the wide
// (UTF-16) entry points of Win32 and ODBC. Code page 936 is always named
// explicitly, never taken from the process, so that the text is the same on
// every system.

// UTF-8 to GBK. A character GBK cannot hold becomes '?'.
std::string to_ansi(std::string_view utf8);

// GBK to UTF-8. A byte sequence that is not GBK becomes U+FFFD.
std::string from_ansi(std::string_view ansi);

// GBK to UTF-16 (native byte order). A byte sequence that is not GBK becomes U+FFFD.
std::u16string ansi_to_utf16(std::string_view ansi);

// UTF-16 to GBK. A character GBK cannot hold becomes '?'.
std::string utf16_to_ansi(std::u16string_view utf16);

// Exact conversions for names that must round-trip (file names): false, and
// `out` untouched, when the input does not convert without loss.
bool try_to_ansi(std::string_view utf8, std::string& out);
bool try_from_ansi(std::string_view ansi, std::string& out);
bool try_utf16_to_ansi(std::u16string_view utf16, std::string& out);

// Whether `text` is well-formed UTF-8.
bool is_utf8(std::string_view text);

