/*
 * Makes text safe to show on one terminal line. Names of printable ASCII pass through as they are;
 * any other name is escaped character by character and handed to for_terminal. Tabs and line
 * breaks become \t, \r and \n, other control bytes and invalid GBK bytes become \xHH, and two-byte
 * characters stay whole.
 */
#include "cli/terminal_text.h"

#include "cli/console_services.h"
#include "runtime/ascii_text.h"
#include "runtime/codepage.h"

#include <algorithm>

namespace {

bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

void append_hex(std::string& out, char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // High nibble, then low, each masked, so a negative char still gives two digits: 0x1B yields
    // "\x1B", 0x9F yields "\x9F".
    out.append("\\x").append(1, kHex[(c >> 4) & 0xF]).append(1, kHex[c & 0xF]);
}

// Character by character: an invalid byte is shown as \xHH too, since left
// as it is it would be one U+FFFD on the screen, or pair up with the '\\' of
// an escape after it (0x81 0x5C is a character).
std::string escaped(std::string_view ansi) {
    std::string out;
    for (std::size_t at = 0; at < ansi.size();) {
        const std::size_t length = gbk_character_length(ansi, at);
        const char c = ansi[at];
        // A two-byte character is copied whole, so its trail byte, which may be 0x5C, is never
        // escaped on its own.
        if (length == 2) out.append(ansi.substr(at, 2));
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (is_control(c) || is_invalid_gbk_byte(ansi, at)) append_hex(out, c);
        else out += c;
        at += length;
    }
    return out;
}

}  // namespace

void append_name_for_terminal(std::string& out, std::string_view ansi_name) {
    // With no byte at or above 0x80 and no control byte, there is nothing to escape or convert.
    const bool plain = std::all_of(ansi_name.begin(), ansi_name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && !is_control(c);
    });
    if (plain) out.append(ansi_name);
    else out += for_terminal(escaped(ansi_name));
}

std::string name_for_terminal(std::string_view ansi_name) {
    std::string out;
    append_name_for_terminal(out, ansi_name);
    return out;
}

std::string line_for_terminal(std::string_view ansi) { return for_terminal(escaped(on_one_line(ansi))); }

std::string on_one_line(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // CRLF counts as one break, so "a\r\nb" becomes a, backslash, n, b rather than two
        // escapes.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (text[i] == '\r' || text[i] == '\n') out += "\\n";
        else out += text[i];
    }
    return out;
}

std::string utf8_line_for_terminal(std::string_view utf8) {
#ifdef _WIN32
    return line_for_terminal(to_ansi(std::string(utf8)));
#else
    std::string out;
    // Bytes at or above 0x80 pass unchanged; only ASCII control bytes are escaped here.
    for (const char c : on_one_line(utf8)) {
        if (c == '\t') out += "\\t";
        else if (is_control(c)) append_hex(out, c);
        else out += c;
    }
    return out;
#endif
}
