#pragma once

#include <cstddef>
#include <string_view>

// What the preparation puts into the header of a create statement (the text
// from "create " up to its first "begin"), and where.
struct EncryptionClause {
    std::size_t at;         // npos when the header has no AS of its own
    std::string_view text;  // empty when the header asks for encryption already
};

// The header's AS is its first whole-word "as" of code that does not follow
// "execute", "exec" or a parameter name ("with execute as owner", "@code as
// nvarchar(4)"). The clause goes in front of the first "for", "after" or
// "instead" that stands before that AS, else in front of the AS. When a
// "with" stands before that place, the header has an option list already:
// it is left as it is if "encryption" follows that "with" before the place,
// else ", ENCRYPTION " joins the list. Otherwise " with ENCRYPTION " starts
// one. Words count only as whole words of code, letter case ignored.
EncryptionClause encryption_clause(std::string_view header);
