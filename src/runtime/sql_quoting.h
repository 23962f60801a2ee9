#pragma once

#include <optional>
#include <string>
#include <string_view>

// Quoting of names and texts placed into T-SQL statements, on ANSI (GBK)
// bytes, character by character as ascii_text.h reads them. A ']' can be the
// trail byte of a GBK character ("\xB1\x5D"), which must stay as it is; a
// '\'' never is. Text holding an invalid byte is refused (nullopt): it
// cannot name anything in the database, and whatever quoting made of it
// would rest on how each side reads that byte.

// A bracketed name ("[my shop]"), so that a database called "my shop" or
// "a-b" is still reachable; a ']' inside the name is doubled.
std::optional<std::string> bracketed(std::string_view name);

// A Unicode string literal (N'...') holding `text`, each '\'' doubled.
std::optional<std::string> unicode_literal(std::string_view text);
