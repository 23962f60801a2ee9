#include "runtime/sql_quoting.h"

namespace {

// `text` between `open` and `close`, each `quote` in it doubled. Appended
// piece by piece: GCC 12 warns about the same built with operator+ in
// release builds.
std::string enclosed(std::string_view open, std::string_view text, char quote, char close) {
    std::string out(open);
    for (const char c : text) {
        out += c;
        if (c == quote) out += quote;
    }
    out += close;
    return out;
}

}  // namespace

std::string bracketed(std::string_view name) { return enclosed("[", name, ']', ']'); }

std::string unicode_literal(std::string_view text) { return enclosed("N'", text, '\'', '\''); }
