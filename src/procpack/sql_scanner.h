#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

// What a piece of T-SQL text is, as the server reads it.
enum class SqlPart {
    code,
    comment,      // "--" up to the next CR or LF; "/* ... */", nested
    string,       // '...' with '' inside (also the quoted part of N'...')
    quoted_name,  // [...] with ]] inside, "..." with "" inside
};

// Walks ANSI (GBK) T-SQL text piece by piece from its first byte. A piece is
// one character of code (as ascii_text.h reads GBK characters: a lead byte
// pairs only with a trail byte), or a whole comment, string or quoted name
// with its marks. Quotes, brackets and comment marks count only as
// single-byte characters, so the trail byte of a double-byte character never
// closes a name, and a quote after an invalid lead byte is a quote, as it is
// to the server. An unclosed comment, string or name runs to the end of the
// text.
class SqlScanner {
public:
    explicit SqlScanner(std::string_view text) : text_(text) { classify(); }

    bool done() const { return at_ >= text_.size(); }
    std::size_t at() const { return at_; }  // first byte of the current piece
    SqlPart part() const { return part_; }
    void next() {
        at_ = end_;
        classify();
    }

private:
    void classify();
    std::size_t after_character(std::size_t at) const;
    std::size_t end_of_line_comment() const;
    std::size_t end_of_block_comment() const;
    std::size_t end_of_quoted(char closing) const;

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;  // just past the current piece
    SqlPart part_ = SqlPart::code;
};

// True for a byte that starts a character of a name: an ASCII letter or
// digit, '_', '@', '#', '$', or the lead byte of a double-byte character.
bool starts_word_character(char byte);

// Whether `word` (lower-case ASCII) stands at `at` of `text` as a whole
// word, letter case ignored: no word character right before or after it.
bool word_at_boundaries(std::string_view text, std::size_t at, std::string_view word);

// Where the first of `words` (lower-case ASCII) stands in the code of `text`
// as a whole word, letter case ignored; npos when none does. The character
// before a match must not be a word character, nor the one after it unless
// the word ends in a blank ("create "); the ends of the text count as
// boundaries. When several words match at one place, the first listed wins.
std::size_t find_code_word(std::string_view text, std::initializer_list<std::string_view> words);
