#include "procpack/create_text.h"

#include "procpack/create_header.h"
#include "procpack/sql_scanner.h"
#include "runtime/ascii_text.h"

#include <string_view>

namespace {

// The drop statement and "go" line must stand in the opening part of the
// entry; scripts with a long preamble before "create " are refused.
constexpr std::size_t kCreateWindow = 200;
constexpr std::size_t npos = std::string_view::npos;

}  // namespace

CreateTextOutcome prepare_create_text(std::string& as_create, std::string& as_drop) {
    const std::string_view ls_source = trim_spaces(as_create);
    const std::size_t create_at = find_code_word(ls_source.substr(0, kCreateWindow), {"create "});
    if (create_at == npos) return CreateTextOutcome::no_create;

    // Of the text in front of "create " only the drop statement is needed
    // again; the statement itself is cut out in place, since entries can be
    // large and the buffer has room for the clause once the drop is gone.
    const std::string ls_head(ls_source.substr(0, create_at));
    const std::size_t statement_at = std::size_t(ls_source.data() - as_create.data()) + create_at;
    as_create.resize(statement_at + ls_source.size() - create_at);
    as_create.erase(0, statement_at);
    const std::size_t begin_at = find_code_word(as_create, {"begin"});
    if (begin_at == npos) return CreateTextOutcome::no_begin;
    const EncryptionClause clause = encryption_clause(std::string_view(as_create).substr(0, begin_at));
    if (clause.at == npos) return CreateTextOutcome::no_as;
    as_create.insert(clause.at, clause.text);

    // The drop statement ends where a line "go" starts; a "go" on the very
    // first line would leave no statement in front of it.
    const std::size_t go_at = lower_ascii(ls_head).find("\r\ngo");
    if (go_at == npos || go_at == 0) return CreateTextOutcome::no_go_line;
    as_drop = ls_head.substr(0, go_at);
    return CreateTextOutcome::prepared;
}

bool wf_get_sql_go(std::string& as_create, std::string& as_drop) {
    return prepare_create_text(as_create, as_drop) == CreateTextOutcome::prepared;
}

const char* describe(CreateTextOutcome outcome) {
    switch (outcome) {
        case CreateTextOutcome::prepared: return "prepared";
        case CreateTextOutcome::no_create: return "no \"create \" within the first 200 bytes";
        case CreateTextOutcome::no_begin: return "no \"begin\" after \"create \"";
        case CreateTextOutcome::no_as: return "no \"as\" in front of \"begin\"";
        case CreateTextOutcome::no_go_line: return "no line \"go\" (after CR LF) in front of \"create \"";
    }
    return "unknown";
}
