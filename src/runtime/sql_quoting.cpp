#include "runtime/sql_quoting.h"

namespace {

std::string doubling(std::string_view text, char quote) {
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == quote) out += quote;
    }
    return out;
}

}  // namespace

std::string bracketed(std::string_view name) { return "[" + doubling(name, ']') + "]"; }

std::string unicode_literal(std::string_view text) { return "N'" + doubling(text, '\'') + "'"; }
