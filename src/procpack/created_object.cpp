#include "procpack/created_object.h"

#include "procpack/sql_scanner.h"
#include "runtime/ascii_text.h"

namespace {

struct Token {
    enum class Kind { word, quoted_name, dot, other };

    Kind kind;
    std::string text;  // a word as written; a quoted name without its marks
};

bool is_blank(char byte) { return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n'; }

// "[a]]b]" gives "a]b", "\"a\"\"b\"" gives "a\"b"; an unclosed name runs to the end.
std::string unquoted(std::string_view marked) {
    const char closing = marked.front() == '[' ? ']' : '"';
    std::string name;
    for (std::size_t at = 1; at < marked.size(); ++at) {
        if (gbk_character_length(marked, at) == 2) {
            name += marked.substr(at++, 2);
        } else if (marked[at] != closing) {
            name += marked[at];
        } else if (at + 1 < marked.size() && marked[at + 1] == closing) {
            name += marked[at++];
        } else {
            break;
        }
    }
    return name;
}

// The tokens of the code, one at a time: comments and blanks only part them.
class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text), scan_(text) {}

    std::optional<Token> next() {
        skip_blanks_and_comments();
        if (scan_.done()) return std::nullopt;
        const std::size_t at = scan_.at();
        const SqlPart part = scan_.part();
        scan_.next();
        const std::string_view piece = text_.substr(at, scan_.done() ? npos : scan_.at() - at);
        if (part == SqlPart::quoted_name) return Token{Token::Kind::quoted_name, unquoted(piece)};
        if (part == SqlPart::string) return Token{Token::Kind::other, {}};
        if (piece == ".") return Token{Token::Kind::dot, {}};
        if (!starts_word_character(piece.front())) return Token{Token::Kind::other, {}};
        return Token{Token::Kind::word, rest_of_word(at)};
    }

private:
    static constexpr std::size_t npos = std::string_view::npos;

    void skip_blanks_and_comments() {
        while (!scan_.done() &&
               (scan_.part() == SqlPart::comment || (scan_.part() == SqlPart::code && is_blank(text_[scan_.at()]))))
            scan_.next();
    }

    // The word that started at `at`, taking the characters of code that follow it.
    std::string rest_of_word(std::size_t at) {
        while (!scan_.done() && scan_.part() == SqlPart::code && starts_word_character(text_[scan_.at()]))
            scan_.next();
        return std::string(text_.substr(at, scan_.done() ? npos : scan_.at() - at));
    }

    std::string_view text_;
    SqlScanner scan_;
};

bool is_word(const std::optional<Token>& token, std::string_view word) {
    return token && token->kind == Token::Kind::word && equal_ignoring_case(token->text, word);
}

bool is_name_part(const std::optional<Token>& token) {
    return token && (token->kind == Token::Kind::word || token->kind == Token::Kind::quoted_name);
}

bool is_dot(const std::optional<Token>& token) { return token && token->kind == Token::Kind::dot; }

// The parts of the dotted name that follows ("pos.dbo.pr_x", "pos..pr_x",
// "[dbo].[pr_x]"), none when no name follows; `after` is the token after it.
// Each dot beyond the first between two parts stands for an empty part, and
// so does nothing after the last dot.
std::vector<std::string> name_parts(Tokens& tokens, std::optional<Token>& after) {
    std::optional<Token> token = tokens.next();
    std::vector<std::string> parts;
    while (is_name_part(token)) {
        parts.push_back(std::move(token->text));
        token = tokens.next();
        if (!is_dot(token)) break;
        for (token = tokens.next(); is_dot(token); token = tokens.next()) parts.emplace_back();
        if (!is_name_part(token)) parts.emplace_back();  // nothing named after the last dot
    }
    after = std::move(token);
    return parts;
}

std::optional<CreatedObject::Kind> created_kind(const std::optional<Token>& keyword) {
    if (is_word(keyword, "procedure") || is_word(keyword, "proc")) return CreatedObject::Kind::procedure;
    if (is_word(keyword, "trigger")) return CreatedObject::Kind::trigger;
    return std::nullopt;
}

// "on database" and "on all server" make a DDL trigger, which lives outside
// the objects of the database's tables; "on <table>" a table's trigger.
CreatedObject::Kind trigger_scope(Tokens& tokens, const std::optional<Token>& after_name) {
    if (!is_word(after_name, "on")) return CreatedObject::Kind::trigger;
    const std::optional<Token> scope = tokens.next();
    if (is_word(scope, "database")) return CreatedObject::Kind::database_trigger;
    if (is_word(scope, "all") && is_word(tokens.next(), "server")) return CreatedObject::Kind::server_trigger;
    return CreatedObject::Kind::trigger;
}

}  // namespace

std::string CreatedObject::written_name() const {
    std::string written;
    for (const std::string& part : qualifiers) written += part + '.';
    return written + name;
}

std::optional<CreatedObject> created_object(std::string_view code) {
    Tokens tokens(code);
    std::optional<Token> token = tokens.next();
    while (token) {
        if (!is_word(token, "create")) {
            token = tokens.next();
            continue;
        }
        token = tokens.next();
        if (is_word(token, "or")) {
            token = tokens.next();
            if (!is_word(token, "alter")) continue;  // this token may open the statement itself
            token = tokens.next();
        }
        const std::optional<CreatedObject::Kind> kind = created_kind(token);
        if (!kind) continue;  // this token may open the statement itself
        std::optional<Token> after_name;
        std::vector<std::string> parts = name_parts(tokens, after_name);
        if (parts.empty() || parts.back().empty()) return std::nullopt;
        const CreatedObject::Kind scoped =
            *kind == CreatedObject::Kind::trigger ? trigger_scope(tokens, after_name) : *kind;
        std::string name = std::move(parts.back());
        parts.pop_back();
        return CreatedObject{scoped, std::move(name), std::move(parts)};
    }
    return std::nullopt;
}
