#pragma once

#include <string>
#include <string_view>

// Quoting of names and texts placed into T-SQL statements, on ANSI (GBK)
// bytes. A ']' can be the second byte of a GBK character ("\xB1\x5D"), which
// must stay as it is; a '\'' never is.

// A bracketed name ("[my shop]"), so that a database called "my shop" or
// "a-b" is still reachable; a ']' inside the name is doubled.
std::string bracketed(std::string_view name);

// A Unicode string literal (N'...') holding `text`, each '\'' doubled.
std::string unicode_literal(std::string_view text);
