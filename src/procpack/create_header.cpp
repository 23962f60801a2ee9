#include "procpack/create_header.h"

#include "procpack/sql_scanner.h"
#include "runtime/ascii_text.h"

#include <initializer_list>

namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kNewOptionList = " with ENCRYPTION ";
constexpr std::string_view kNextOption = ", ENCRYPTION ";

// A token of code: a word (a run of name characters, a double-byte character
// counting as one of them), or any other single character, string or quoted
// name. Blanks, line ends and comments only separate tokens.
struct Token {
    std::size_t at = npos;
    std::string_view text;
    bool word = false;

    bool is_any_of(std::initializer_list<std::string_view> words) const {
        for (const std::string_view candidate : words)
            if (word && equal_ignoring_case(text, candidate)) return true;
        return false;
    }
};

bool is_blank(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' || byte == '\v' || byte == '\f';
}

class CodeTokens {
public:
    explicit CodeTokens(std::string_view text) : text_(text), scan_(text) { skip_separators(); }

    bool done() const { return scan_.done(); }

    // The token at the current place; moves on to the next one.
    Token next() {
        Token token;
        token.at = scan_.at();
        token.word = in_word();
        if (token.word) {
            while (in_word()) scan_.next();
        } else {
            scan_.next();
        }
        token.text = text_.substr(token.at, scan_.at() - token.at);
        skip_separators();
        return token;
    }

private:
    bool in_word() const {
        return !scan_.done() && scan_.part() == SqlPart::code && starts_word_character(text_[scan_.at()]);
    }

    void skip_separators() {
        while (!scan_.done() && (scan_.part() == SqlPart::comment ||
                                 (scan_.part() == SqlPart::code && is_blank(text_[scan_.at()]))))
            scan_.next();
    }

    std::string_view text_;
    SqlScanner scan_;
};

// "as" after these is part of "execute as" or declares a parameter's type.
bool binds_the_next_as(const Token& token) {
    return token.is_any_of({"execute", "exec"}) || (token.word && token.text.front() == '@');
}

}  // namespace

EncryptionClause encryption_clause(std::string_view header) {
    std::size_t event_at = npos;
    bool option_list = false;
    bool encrypted = false;
    Token previous;
    for (CodeTokens tokens(header); !tokens.done();) {
        const Token token = tokens.next();
        if (token.is_any_of({"as"}) && !binds_the_next_as(previous)) {
            const std::size_t at = event_at != npos ? event_at : token.at;
            if (encrypted) return {at, {}};
            return {at, option_list ? kNextOption : kNewOptionList};
        }
        if (event_at == npos) {
            if (token.is_any_of({"for", "after", "instead"})) event_at = token.at;
            else if (token.is_any_of({"with"})) option_list = true;
            else if (option_list && token.is_any_of({"encryption"})) encrypted = true;
        }
        previous = token;
    }
    return {npos, {}};
}
