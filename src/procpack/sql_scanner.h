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
// one character (a byte 0x81-0xFE and the byte after it are one character)
// or one of the two-character marks "--", "/*", "*/", "''", "]]", '""'.
// Quotes, brackets and comment marks count only as single-byte characters,
// so the second byte of a double-byte character never closes a name.
// An unclosed comment, string or name runs to the end of the text.
class SqlScanner {
public:
    explicit SqlScanner(std::string_view text);

    bool done() const { return at_ >= text_.size(); }
    std::size_t at() const { return at_; }  // first byte of the current piece
    SqlPart part() const { return part_; }  // what the current piece belongs to
    void next();

private:
    enum class State { code, line_comment, block_comment, string, bracketed, double_quoted };

    void classify();
    void classify_code();
    void classify_block_comment();
    void close_on(char closing, SqlPart part);
    bool mark(std::string_view two) const { return text_.substr(at_, 2) == two; }
    std::size_t character_size() const;

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t size_ = 0;
    SqlPart part_ = SqlPart::code;
    State state_ = State::code;
    int depth_ = 0;  // open "/*" of the current comment
};

// True for a byte that starts a character of a name: an ASCII letter or
// digit, '_', '@', '#', '$', or the lead byte of a double-byte character.
bool starts_word_character(char byte);

// Where the first of `words` (lower-case ASCII) stands in the code of `text`
// as a whole word, letter case ignored; npos when none does. The character
// before a match must not be a word character, nor the one after it unless
// the word ends in a blank ("create "); the ends of the text count as
// boundaries. When several words match at one place, the first listed wins.
std::size_t find_code_word(std::string_view text, std::initializer_list<std::string_view> words);
