#include "procpack/sql_scanner.h"

#include "runtime/ascii_text.h"

#include <array>

namespace {

// Looked up for every character of code, so a table rather than a chain of tests.
constexpr std::array<bool, 256> kWordStarts = [] {
    std::array<bool, 256> words{};
    for (int c = 0; c < 256; ++c)
        words[std::size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '_' || c == '@' || c == '#' || c == '$' || is_gbk_lead_byte(char(c));
    return words;
}();

// `word` stands at `at`, letter case ignored, and ends at a boundary. `at`
// starts a character in code, so every byte compared is a character of its own.
bool word_at(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower_ascii(text[at + i]) != word[i]) return false;
    const std::size_t after = at + word.size();
    return !starts_word_character(word.back()) || after == text.size() || !starts_word_character(text[after]);
}

// The characters that can open a comment, string or quoted name.
bool may_open(char byte) { return byte == '-' || byte == '/' || byte == '\'' || byte == '[' || byte == '"'; }

}  // namespace

std::size_t SqlScanner::after_character(std::size_t at) const {
    return at + gbk_character_length(text_, at);
}

void SqlScanner::classify() {
    if (done()) return;
    if (!may_open(text_[at_])) {
        part_ = SqlPart::code;
        end_ = after_character(at_);
        return;
    }
    const std::string_view rest = text_.substr(at_);
    if (rest.starts_with("--")) {
        part_ = SqlPart::comment;
        end_ = end_of_line_comment();
    } else if (rest.starts_with("/*")) {
        part_ = SqlPart::comment;
        end_ = end_of_block_comment();
    } else if (rest[0] == '\'') {
        part_ = SqlPart::string;
        end_ = end_of_quoted('\'');
    } else if (rest[0] == '[' || rest[0] == '"') {
        part_ = SqlPart::quoted_name;
        end_ = end_of_quoted(rest[0] == '[' ? ']' : '"');
    } else {
        part_ = SqlPart::code;
        end_ = after_character(at_);
    }
}

// The line end itself is code again: it separates words.
std::size_t SqlScanner::end_of_line_comment() const {
    std::size_t at = at_ + 2;
    while (at < text_.size() && text_[at] != '\r' && text_[at] != '\n') at = after_character(at);
    return at;
}

std::size_t SqlScanner::end_of_block_comment() const {
    int depth = 1;
    std::size_t at = at_ + 2;
    while (at < text_.size()) {
        const char c = text_[at];
        const char after = at + 1 < text_.size() ? text_[at + 1] : '\0';
        if (c == '/' && after == '*') {
            ++depth;
            at += 2;
        } else if (c == '*' && after == '/') {
            at += 2;
            if (--depth == 0) break;
        } else {
            at = after_character(at);
        }
    }
    return at;
}

// A doubled closing character stands for itself.
std::size_t SqlScanner::end_of_quoted(char closing) const {
    std::size_t at = at_ + 1;
    while (at < text_.size()) {
        if (text_[at] != closing) {
            at = after_character(at);
        } else if (at + 1 < text_.size() && text_[at + 1] == closing) {
            at += 2;
        } else {
            return at + 1;
        }
    }
    return at;
}

bool starts_word_character(char byte) { return kWordStarts[static_cast<unsigned char>(byte)]; }

bool word_at_boundaries(std::string_view text, std::size_t at, std::string_view word) {
    return (at == 0 || !starts_word_character(text[at - 1])) && word_at(text, at, word);
}

std::size_t find_code_word(std::string_view text, std::initializer_list<std::string_view> words) {
    bool after_word_character = false;
    for (SqlScanner scan(text); !scan.done(); scan.next()) {
        const bool in_code = scan.part() == SqlPart::code;
        if (in_code && !after_word_character)
            for (const std::string_view word : words)
                if (word_at(text, scan.at(), word)) return scan.at();
        // What follows a comment, string or name is a line end or comes after
        // its closing mark: never after a word character.
        after_word_character = in_code && starts_word_character(text[scan.at()]);
    }
    return std::string_view::npos;
}
