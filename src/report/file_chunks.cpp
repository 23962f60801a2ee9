#include "report/file_chunks.h"

#include <cstring>

namespace {

// The first `c` in [from, to), else `to`.
const char* find(const char* from, const char* to, char c) {
    const void* found = std::memchr(from, c, std::size_t(to - from));
    return found != nullptr ? static_cast<const char*>(found) : to;
}

}  // namespace

void FileChunks::refill() {
    at_ = 0;
    filled_ = std::fread(piece_.data(), 1, piece_.size(), file_);
    if (filled_ == 0 && std::ferror(file_)) failed_ = true;
}

void FileChunks::skip_nested() {
    int depth = 1;
    bool in_string = false;
    bool escaped = false;
    while (filled_ != 0 && !scan_piece(depth, in_string, escaped)) refill();
}

// True when the closing bracket is found in the current piece, with `at_` on it.
bool FileChunks::scan_piece(int& depth, bool& in_string, bool& escaped) {
    while (at_ < filled_) {
        if (escaped) {
            escaped = false;
            ++at_;
        } else if (in_string) {
            pass_string_text(in_string, escaped);
        } else {
            const char c = piece_[at_];
            if (c == '"') in_string = true;
            else if (c == '[' || c == '{') ++depth;
            else if ((c == ']' || c == '}') && --depth == 0) return true;
            ++at_;
        }
    }
    return false;
}

// Moves past a string's text to just after its closing quote, or to the end
// of the piece. Texts are most of a report's bytes (every statement), so the
// quotes and backslashes are searched for rather than each byte looked at.
void FileChunks::pass_string_text(bool& in_string, bool& escaped) {
    const char* const base = piece_.data();
    const char* const end = base + filled_;
    const char* at = base + at_;
    while (at < end) {
        const char* const quote = find(at, end, '"');
        const char* backslash = find(at, quote, '\\');
        // Escapes take two bytes: pass them until one is left that takes the quote.
        while (backslash != quote && backslash + 1 != quote) backslash = find(backslash + 2, quote, '\\');
        if (backslash == quote) {
            at_ = std::size_t(quote - base);
            if (quote == end) return;
            in_string = false;
            ++at_;
            return;
        }
        if (quote == end) {  // the piece ends with a backslash: it takes the next piece's first byte
            escaped = true;
            at_ = filled_;
            return;
        }
        at = quote + 1;  // an escaped quote: the text goes on
    }
    at_ = filled_;
}
