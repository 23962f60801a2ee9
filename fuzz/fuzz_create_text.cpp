// Prepares arbitrary bytes as a package entry. Whatever the input, each
// outcome must leave its own state: a refused entry keeps its drop text; the
// create statement is the trimmed entry from a "create " that ends within its
// first 200 bytes; a prepared one is that text either as it was, when its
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

// `statement` is the trimmed entry `source` from a "create " of its first 200 bytes on.
bool is_statement_of(const std::string& statement, const std::string& source) {
    if (statement.size() > source.size() || source.size() - statement.size() + 7 > 200) return false;
    return source.compare(source.size() - statement.size(), statement.size(), statement) == 0 &&
           lower_ascii(std::string_view(statement).substr(0, 7)) == "create ";
}

// `prepared` is the statement of `source` with its clause, if any, put in well.
bool prepared_from(const std::string& prepared, const std::string& source) {
    for (const std::size_t added : {std::size_t(0), kNewOptionList.size(), kNextOption.size()}) {
        if (prepared.size() < added) continue;
        const std::string plain = source.substr(source.size() - std::min(source.size(), prepared.size() - added));
        if (is_statement_of(plain, source) && clause_put_in_well(prepared, plain)) return true;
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
    if (outcome == CreateTextOutcome::no_begin || outcome == CreateTextOutcome::no_as) {
        require(is_statement_of(as_create, source) && as_drop == kUntouched);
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
