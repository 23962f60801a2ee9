#include "procpack/create_text.h"

#include "procpack/create_header.h"
#include "procpack/script_batches.h"
#include "procpack/sql_scanner.h"
#include "runtime/ascii_text.h"

#include <algorithm>
#include <string_view>

namespace {

// The drop statement and "go" line must stand in the opening part of the
// entry; scripts with a long preamble before "create " are refused.
constexpr std::size_t kCreateWindow = 200;
constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kCreateWord = "create ";

bool holds_only_blanks(std::string_view text) { return text.find_first_not_of(" \t\r\n") == npos; }

// A line that is GO alone: where the LF in front of it stands, and where the
// text after it starts.
struct GoLine {
    std::size_t lf_at = npos;
    std::size_t after = npos;
};

// A line without its LF, read as the script-directory rebuild reads it.
bool reads_as_go_line(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return is_go_line(line);
}

// The first GO line after the first line of `text`.
GoLine first_go_line(std::string_view text) {
    for (std::size_t lf_at = text.find('\n'); lf_at != npos;) {
        const std::size_t next = text.find('\n', lf_at + 1);
        // Up to the next LF, or to the end for a last line without one.
        if (reads_as_go_line(text.substr(lf_at + 1, next - (lf_at + 1)))) return {lf_at, next};
        lf_at = next;
    }
    return {};
}

// Cuts `statement` in front of the line end before the GO line at `lf_at`,
// with the spaces in front of it (but for the one of "create "): the
// statement never ends in a space of its own, so that a prepared one
// prepares to itself. A last line that only what stood after it kept from
// being a GO line is one now, and ends the statement in its turn.
void cut_in_front_of(std::string& statement, std::size_t lf_at) {
    while (lf_at != npos) {
        statement.resize(lf_at > 0 && statement[lf_at - 1] == '\r' ? lf_at - 1 : lf_at);
        statement.resize(std::max(kCreateWord.size(), statement.find_last_not_of(' ') + 1));
        lf_at = statement.rfind('\n');
        if (lf_at != npos && !reads_as_go_line(std::string_view(statement).substr(lf_at + 1))) lf_at = npos;
    }
}

// Ends the statement that starts `statement` in front of its first GO line,
// which database tools write after each statement: GO is no T-SQL, and sent
// along it makes the server refuse the create. False when anything but blanks
// follows that line: it would be lost, or sent as part of the statement.
bool end_at_go_line(std::string& statement) {
    const GoLine go = first_go_line(statement);
    if (go.lf_at == npos) return true;
    const bool only_blanks = go.after == npos || holds_only_blanks(std::string_view(statement).substr(go.after));
    cut_in_front_of(statement, go.lf_at);
    return only_blanks;
}

}  // namespace

CreateTextOutcome prepare_create_text(std::string& as_create, std::string& as_drop) {
    const std::string_view ls_source = trim_spaces(as_create);
    const std::size_t create_at = find_code_word(ls_source.substr(0, kCreateWindow), {kCreateWord});
    if (create_at == npos) return CreateTextOutcome::no_create;

    // Of the text in front of "create " only the drop statement is needed
    // again; the statement itself is cut out in place, since entries can be
    // large and the buffer has room for the clause once the drop is gone.
    const std::string ls_head(ls_source.substr(0, create_at));
    const std::size_t statement_at = std::size_t(ls_source.data() - as_create.data()) + create_at;
    as_create.resize(statement_at + ls_source.size() - create_at);
    as_create.erase(0, statement_at);
    if (!end_at_go_line(as_create)) return CreateTextOutcome::text_after_go;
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
        case CreateTextOutcome::text_after_go: return "text after the GO line that ends the create statement";
        case CreateTextOutcome::no_begin: return "no \"begin\" after \"create \"";
        case CreateTextOutcome::no_as: return "no \"as\" in front of \"begin\"";
        case CreateTextOutcome::no_go_line: return "no line \"go\" (after CR LF) in front of \"create \"";
    }
    return "unknown";
}
