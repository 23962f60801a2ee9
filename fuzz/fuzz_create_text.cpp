// Prepares arbitrary bytes as a package entry. Whatever the input, each
// outcome must leave its own state: a refused entry keeps its drop text; the
// create statement is the trimmed entry from a "create " that ends within its
// first 200 bytes; a prepared one is that text with " with ENCRYPTION " put in
// once, in code, in front of a whole word "as", "for", "after" or "instead";
// preparing it again puts a second clause at the same place, since the clause
// changes nothing of how the text reads; the drop statement is what stood in
// front of CR LF + "go". The scanner itself must walk every input to its end,
// one character at a time through code.
#include "procpack/create_text.h"
#include "procpack/sql_scanner.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kClause = " with ENCRYPTION ";
const std::string kUntouched = "untouched drop";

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

std::string with_clause_at(const std::string& plain, std::size_t at) {
    return plain.substr(0, at) + std::string(kClause) + plain.substr(at);
}

// The clause stands in code, right in front of a whole keyword.
bool clause_fits_at(const std::string& plain, std::size_t at) {
    if (at == 0 || starts_word_character(plain[at - 1])) return false;
    if (find_code_word(std::string_view(plain).substr(at), {"as", "for", "after", "instead"}) != 0) return false;
    for (SqlScanner scan(plain); !scan.done() && scan.at() <= at; scan.next())
        if (scan.at() == at) return scan.part() == SqlPart::code;
    return false;
}

bool prepares_again_alike(const std::string& prepared, std::size_t at) {
    std::string again = prepared;
    std::string drop = kUntouched;
    return prepare_create_text(again, drop) == CreateTextOutcome::no_go_line && drop == kUntouched &&
           again == with_clause_at(prepared, at + kClause.size());
}

// `prepared` is `plain` with the clause put in once, at a place where it fits
// and where a second preparation puts the next one. Where the text around it
// repeats the clause, several places give the same bytes; one must do.
bool clause_put_in_well(const std::string& prepared, const std::string& plain) {
    if (prepared.size() != plain.size() + kClause.size()) return false;
    // The clause can start only within the prefix that both texts share.
    for (std::size_t at = 0; at <= plain.size() && (at == 0 || prepared[at - 1] == plain[at - 1]); ++at)
        if (prepared.compare(at, kClause.size(), kClause) == 0 && prepared == with_clause_at(plain, at) &&
            clause_fits_at(plain, at) && prepares_again_alike(prepared, at))
            return true;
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
    const std::size_t plain_size = outcome == CreateTextOutcome::no_begin || outcome == CreateTextOutcome::no_as
                                       ? as_create.size()
                                       : as_create.size() - kClause.size();
    require(plain_size <= source.size() && source.size() - plain_size + 7 <= 200);
    const std::size_t create_at = source.size() - plain_size;
    const std::string from_create = source.substr(create_at);
    require(lower_ascii(std::string_view(from_create).substr(0, 7)) == "create ");
    if (outcome == CreateTextOutcome::no_begin || outcome == CreateTextOutcome::no_as) {
        require(as_create == from_create && as_drop == kUntouched);
        return 0;
    }
    require(clause_put_in_well(as_create, from_create));
    if (outcome == CreateTextOutcome::no_go_line) {
        require(as_drop == kUntouched);
        return 0;
    }
    require(!as_drop.empty() && source.compare(0, as_drop.size(), as_drop) == 0);
    require(lower_ascii(std::string_view(source).substr(as_drop.size(), 4)) == "\r\ngo");
    return 0;
}
