#include "runtime/sql_quoting.h"

#include "runtime/ascii_text.h"

namespace {

// `text` between `open` and `close`, each `quote` character in it doubled;
// the second byte of a double-byte character is never one. Appended piece by
// piece: GCC 12 warns about the same built with operator+ in release builds.
std::string enclosed(std::string_view open, std::string_view text, char quote, char close) {
    std::string out(open);
    for (std::size_t at = 0; at < text.size(); ++at) {
        out += text[at];
        if (is_gbk_lead_byte(text[at]) && at + 1 < text.size()) out += text[++at];
        else if (text[at] == quote) out += quote;
    }
    out += close;
    return out;
}

}  // namespace

std::string bracketed(std::string_view name) { return enclosed("[", name, ']', ']'); }

std::string unicode_literal(std::string_view text) { return enclosed("N'", text, '\'', '\''); }
