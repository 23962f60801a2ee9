#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

// Byte-wise helpers for ANSI (GBK) text. The letter-case helpers change ASCII
// letters byte by byte, trail bytes that are letters (0x41-0x5A, 0x61-0x7A)
// among them, so they serve to compare with ASCII words, never to make text
// to keep. The C library's tolower/toupper are not used, as they follow the
// locale.

// Without the space characters (0x20 only) at both ends; tabs and line ends stay.
inline std::string_view trim_spaces(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// GBK characters, as every walk over ANSI text takes them: a lead byte
// 0x81-0xFE followed by a trail byte 0x40-0x7E or 0x80-0xFE is one
// double-byte character, whose trail byte may be '\\' (0x5C), ']' or '|'.
// Any other byte is a character of its own: ASCII, 0x80 (the euro sign of
// code page 936), or an invalid byte standing alone: 0xFF, or a lead byte
// before a byte that cannot trail it or at the end. The conversion to
// Unicode reads the text the same way, so that a quote after an invalid lead
// byte is a quote both to the code that doubles it and to the server.
constexpr bool is_gbk_lead_byte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x81 && byte <= 0xFE;
}

constexpr bool is_gbk_trail_byte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

// Bytes of the character that starts at `at` (before the end of `text`): 2 or 1.
constexpr std::size_t gbk_character_length(std::string_view text, std::size_t at) {
    return is_gbk_lead_byte(text[at]) && at + 1 < text.size() && is_gbk_trail_byte(text[at + 1]) ? 2 : 1;
}

// The character that starts at `at` is an invalid byte standing alone.
constexpr bool is_invalid_gbk_byte(std::string_view text, std::size_t at) {
    return (is_gbk_lead_byte(text[at]) || static_cast<unsigned char>(text[at]) == 0xFF) &&
           gbk_character_length(text, at) == 1;
}

// Whether `text` holds an invalid byte, which the server would receive as
// U+FFFD: no name or text of the database holds one.
constexpr bool holds_invalid_gbk_byte(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); at += gbk_character_length(text, at))
        if (is_invalid_gbk_byte(text, at)) return true;
    return false;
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
