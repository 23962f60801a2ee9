#include "runtime/sql_quoting.h"

#include "runtime/ascii_text.h"

namespace {

// `text` between `open` and `close`, each `quote` character in it doubled;
// the trail byte of a double-byte character is never one. Appended piece by
// piece: GCC 12 warns about the same built with operator+ in release builds.
std::optional<std::string> enclosed(std::string_view open, std::string_view text, char quote, char close) {
    if (holds_invalid_gbk_byte(text)) return std::nullopt;
    std::string out(open);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = gbk_character_length(text, at);
        out.append(text.substr(at, length));
        if (length == 1 && text[at] == quote) out += quote;
        at += length;
    }
    out += close;
    return out;
}

}  // namespace

std::optional<std::string> bracketed(std::string_view name) { return enclosed("[", name, ']', ']'); }

std::optional<std::string> unicode_literal(std::string_view text) { return enclosed("N'", text, '\'', '\''); }
