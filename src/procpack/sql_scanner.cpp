#include "procpack/sql_scanner.h"

#include "runtime/ascii_text.h"

namespace {

bool is_lead_byte(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value >= 0x81 && value <= 0xFE;
}

// `word` stands at `at`, letter case ignored, and ends at a boundary. `at`
// starts a character in code, so every byte compared is a character of its own.
bool word_at(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower_ascii(text[at + i]) != word[i]) return false;
    const std::size_t after = at + word.size();
    return !starts_word_character(word.back()) || after == text.size() || !starts_word_character(text[after]);
}

}  // namespace

SqlScanner::SqlScanner(std::string_view text) : text_(text) { classify(); }

void SqlScanner::next() {
    at_ += size_;
    classify();
}

std::size_t SqlScanner::character_size() const {
    return is_lead_byte(text_[at_]) && at_ + 1 < text_.size() ? 2 : 1;
}

void SqlScanner::classify() {
    if (done()) return;
    size_ = character_size();
    switch (state_) {
        case State::code: classify_code(); break;
        case State::line_comment:
            // The line end itself is code again: it separates words.
            part_ = SqlPart::comment;
            if (text_[at_] == '\r' || text_[at_] == '\n') {
                part_ = SqlPart::code;
                state_ = State::code;
            }
            break;
        case State::block_comment: classify_block_comment(); break;
        case State::string: close_on('\'', SqlPart::string); break;
        case State::bracketed: close_on(']', SqlPart::quoted_name); break;
        case State::double_quoted: close_on('"', SqlPart::quoted_name); break;
    }
}

void SqlScanner::classify_code() {
    part_ = SqlPart::code;
    if (mark("--") || mark("/*")) {
        part_ = SqlPart::comment;
        size_ = 2;
        state_ = text_[at_] == '-' ? State::line_comment : State::block_comment;
        depth_ = 1;
        return;
    }
    switch (text_[at_]) {
        case '\'': part_ = SqlPart::string; state_ = State::string; break;
        case '[': part_ = SqlPart::quoted_name; state_ = State::bracketed; break;
        case '"': part_ = SqlPart::quoted_name; state_ = State::double_quoted; break;
        default: break;
    }
}

void SqlScanner::classify_block_comment() {
    part_ = SqlPart::comment;
    if (mark("/*")) {
        size_ = 2;
        ++depth_;
    } else if (mark("*/")) {
        size_ = 2;
        if (--depth_ == 0) state_ = State::code;
    }
}

// Inside a string or name: a doubled closing character stands for itself.
void SqlScanner::close_on(char closing, SqlPart part) {
    part_ = part;
    if (text_[at_] != closing) return;
    if (at_ + 1 < text_.size() && text_[at_ + 1] == closing)
        size_ = 2;
    else
        state_ = State::code;
}

bool starts_word_character(char byte) {
    const char c = lower_ascii(byte);
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '@' || c == '#' || c == '$' ||
           is_lead_byte(byte);
}

std::size_t find_code_word(std::string_view text, std::initializer_list<std::string_view> words) {
    bool after_word_character = false;
    for (SqlScanner scan(text); !scan.done(); scan.next()) {
        const bool in_code = scan.part() == SqlPart::code;
        if (in_code && !after_word_character)
            for (const std::string_view word : words)
                if (word_at(text, scan.at(), word)) return scan.at();
        // A piece outside code that ends just before code is a closing quote,
        // bracket or comment mark, never a word character.
        after_word_character = in_code && starts_word_character(text[scan.at()]);
    }
    return std::string_view::npos;
}
