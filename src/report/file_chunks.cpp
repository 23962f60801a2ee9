#include "report/file_chunks.h"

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
    for (; at_ < filled_; ++at_) {
        const char c = piece_[at_];
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && --depth == 0) {
            return true;
        }
    }
    return false;
}
