#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// Byte-wise helpers for ANSI (GBK) text. Only ASCII bytes are touched: the
// bytes of double-byte characters never fall in the ranges they change. The
// C library's tolower/toupper are not used, as they follow the locale.

// Without the space characters (0x20 only) at both ends; tabs and line ends stay.
inline std::string_view trim_spaces(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A byte that starts a double-byte GBK character. The byte after it is that
// character's second half whatever its value, '\\' (0x5C) and '|' among them,
// so a search for a single-byte character has to step over it.
constexpr bool is_gbk_lead_byte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x81 && byte <= 0xFE;
}

inline char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
inline char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

inline std::string lower_ascii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = lower_ascii(c);
    return lower;
}

inline std::string upper_ascii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = upper_ascii(c);
    return upper;
}

inline bool same_ignoring_case(char a, char b) { return lower_ascii(a) == lower_ascii(b); }

inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return same_ignoring_case(x, y); });
}

inline bool contains_ignoring_case(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char x, char y) { return same_ignoring_case(x, y); }) != text.end();
}
