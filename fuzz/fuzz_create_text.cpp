// Prepares arbitrary bytes as a package entry. Whatever the input, each
// outcome must leave its own state: a refused entry keeps its drop text; the
// create statement is the trimmed entry from a "create " that ends within its
// first 200 bytes up to the line end in front of its first GO line, or to its
// end, holding no GO line; only blanks follow that GO line, else the entry is
// refused for the text after it; a prepared one is that text either as it was, when its
// header holds "with" and then "encryption" in code, or with one clause put in,
// in code, in front of a whole word "as", "for", "after" or "instead" of the
// header: ", ENCRYPTION " when a "with" of code stands before that place, else
// " with ENCRYPTION "; preparing "drop procedure p", CR LF, "GO", CR LF and the
// prepared statement accepts it and gives it back unchanged; the drop statement
// is what stood in front of CR LF + "go". The scanner itself must walk every
// input to its end, one character at a time through code.
#include "procpack/create_text.h"
#include "procpack/sql_scanner.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kNewOptionList = " with ENCRYPTION ";
constexpr std::string_view kNextOption = ", ENCRYPTION ";
const std::string kUntouched = "untouched drop";
constexpr std::size_t npos = std::string_view::npos;

void require(bool condition) {
    if (!condition) std::abort();
}

std::string lower_ascii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return lower;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Every piece starts after the one before it and within the text; a piece
// of code is one character.
void require_scanner_walks(std::string_view text) {
    std::size_t last = 0;
    bool last_in_code = false;
    for (SqlScanner scan(text); !scan.done(); scan.next()) {
        require(scan.at() < text.size() && (scan.at() == 0 || scan.at() > last));
        require(!last_in_code || scan.at() - last <= 2);
        last = scan.at();
        last_in_code = scan.part() == SqlPart::code;
    }
}

std::string with_clause_at(const std::string& plain, std::size_t at, std::string_view clause) {
    return plain.substr(0, at) + std::string(clause) + plain.substr(at);
}

std::string_view header_of(std::string_view statement) {
    return statement.substr(0, find_code_word(statement, {"begin"}));
}

// The clause stands in code of the header, right in front of a whole keyword,
// and joins an option list exactly when a "with" of code stands before it,
// one that does not ask for encryption already.
bool clause_fits_at(const std::string& plain, std::size_t at, std::string_view clause) {
    if (at == 0 || at >= header_of(plain).size() || starts_word_character(plain[at - 1])) return false;
    if (find_code_word(std::string_view(plain).substr(at), {"as", "for", "after", "instead"}) != 0) return false;
    const std::string_view before = std::string_view(plain).substr(0, at);
    const std::size_t with_at = find_code_word(before, {"with"});
    if ((with_at != npos) != (clause == kNextOption)) return false;
    if (with_at != npos && find_code_word(before.substr(with_at), {"encryption"}) != npos) return false;
    for (SqlScanner scan(plain); !scan.done() && scan.at() <= at; scan.next())
        if (scan.at() == at) return scan.part() == SqlPart::code;
    return false;
}

// A header left as it was asks for encryption in an option list of its own.
bool encrypted_already(const std::string& plain) {
    const std::string_view header = header_of(plain);
    const std::size_t with_at = find_code_word(header, {"with"});
    return with_at != npos && find_code_word(header.substr(with_at), {"encryption"}) != npos;
}

// `prepared` is `plain` as it was, or with one clause put in at a place where
// it fits. Where the text around it repeats the clause, several places give
// the same bytes; one must do.
bool clause_put_in_well(const std::string& prepared, const std::string& plain) {
    if (prepared == plain) return encrypted_already(plain);
    for (const std::string_view clause : {kNewOptionList, kNextOption}) {
        if (prepared.size() != plain.size() + clause.size()) continue;
        // The clause can start only within the prefix that both texts share.
        for (std::size_t at = 0; at <= plain.size() && (at == 0 || prepared[at - 1] == plain[at - 1]); ++at)
            if (prepared.compare(at, clause.size(), clause) == 0 && prepared == with_clause_at(plain, at, clause) &&
                clause_fits_at(plain, at, clause))
                return true;
    }
    return false;
}

// The prepared statement behind a drop statement and a go line of its own
// prepares to itself: it asks for encryption already.
bool prepares_to_itself(const std::string& prepared) {
    std::string again = "drop procedure p\r\nGO\r\n" + prepared;
    std::string drop = kUntouched;
    return prepare_create_text(again, drop) == CreateTextOutcome::prepared && again == prepared &&
           drop == "drop procedure p";
}

// Whether a line of `statement` after its first is GO alone, in any letter case.
bool holds_go_line(std::string_view statement) {
    for (std::size_t end = statement.find('\n'); end != npos;) {
        const std::size_t next = statement.find('\n', end + 1);
        std::string_view line = statement.substr(end + 1, next == npos ? npos : next - end - 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (lower_ascii(line) == "go") return true;
        end = next;
    }
    return false;
}

// Whether `text` starts with what may stand between the statement, or a line
// "go" that ends it first, and the LF of that line: a CR, spaces, a CR.
bool skip_to_line(std::string_view& text) {
    if (!text.empty() && text.front() == '\r') text.remove_prefix(1);
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    if (!text.empty() && text.front() == '\r') text.remove_prefix(1);
    if (text.empty() || text.front() != '\n') return false;
    text.remove_prefix(1);
    return true;
}

// What follows the statement in the entry: nothing, or a line end and a GO
// line, and after it blanks only (`blanks_after`) or more (`!blanks_after`).
// Lines of "go" that only spaces and CRs kept from being GO lines may stand in
// front of it: the statement cut, they are GO lines, and end it first.
bool is_tail(std::string_view tail, bool blanks_after) {
    if (tail.empty()) return blanks_after;
    while (skip_to_line(tail)) {
        const std::size_t end = tail.find('\n');
        std::string_view line = tail.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (lower_ascii(line) == "go") {
            const std::string_view rest = end == npos ? std::string_view() : tail.substr(end);
            return (rest.find_first_not_of(" \t\r\n") == npos) == blanks_after;
        }
        if (lower_ascii(line.substr(0, 2)) != "go") return false;
        tail.remove_prefix(2);
    }
    return false;
}

// Where a "create " ending within the first 200 bytes of `source` may start.
bool may_start_statement(const std::string& source, std::size_t at) {
    return at + 7 <= 200 && at + 7 <= source.size() && lower_ascii(std::string_view(source).substr(at, 7)) == "create ";
}

// `statement` stands in the trimmed entry `source` from a "create " of its
// first 200 bytes on, up to its first GO line after it or its end.
bool is_statement_at(const std::string& statement, const std::string& source, std::size_t at, bool blanks_after) {
    return may_start_statement(source, at) && source.compare(at, statement.size(), statement) == 0 &&
           statement.size() >= 7 && !holds_go_line(statement) &&
           (at + statement.size() == source.size() || statement.back() != ' ' || statement.size() == 7) &&
           is_tail(std::string_view(source).substr(at + statement.size()), blanks_after);
}

bool is_statement_of(const std::string& statement, const std::string& source, bool blanks_after) {
    for (std::size_t at = 0; at < std::min<std::size_t>(source.size(), 200); ++at)
        if (is_statement_at(statement, source, at, blanks_after)) return true;
    return false;
}

// `prepared` is the statement of `source` with its clause, if any, put in well.
bool prepared_from(const std::string& prepared, const std::string& source) {
    for (std::size_t at = 0; at < std::min<std::size_t>(source.size(), 200); ++at) {
        if (!may_start_statement(source, at)) continue;
        for (const std::size_t added : {std::size_t(0), kNewOptionList.size(), kNextOption.size()}) {
            if (prepared.size() < added) continue;
            const std::string plain = source.substr(at, prepared.size() - added);
            if (is_statement_at(plain, source, at, /*blanks_after=*/true) && clause_put_in_well(prepared, plain))
                return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string entry(reinterpret_cast<const char*>(data), size);
    require_scanner_walks(entry);
    std::string as_create = entry;
    std::string as_drop = kUntouched;
    const CreateTextOutcome outcome = prepare_create_text(as_create, as_drop);
    std::string create_copy = entry;
    std::string drop_copy = kUntouched;
    require(wf_get_sql_go(create_copy, drop_copy) == (outcome == CreateTextOutcome::prepared));

    if (outcome == CreateTextOutcome::no_create) {
        require(as_create == entry && as_drop == kUntouched);
        return 0;
    }
    const std::string source = trimmed(entry);
    if (outcome == CreateTextOutcome::text_after_go) {
        require(is_statement_of(as_create, source, /*blanks_after=*/false) && as_drop == kUntouched);
        return 0;
    }
    if (outcome == CreateTextOutcome::no_begin || outcome == CreateTextOutcome::no_as) {
        require(is_statement_of(as_create, source, /*blanks_after=*/true) && as_drop == kUntouched);
        return 0;
    }
    require(prepared_from(as_create, source));
    require(prepares_to_itself(as_create));
    if (outcome == CreateTextOutcome::no_go_line) {
        require(as_drop == kUntouched);
        return 0;
    }
    require(!as_drop.empty() && source.compare(0, as_drop.size(), as_drop) == 0);
    require(lower_ascii(std::string_view(source).substr(as_drop.size(), 4)) == "\r\ngo");
    return 0;
}
