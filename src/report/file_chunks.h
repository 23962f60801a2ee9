#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <iterator>

// A file read front to back in pieces of a fixed size, as a range of input
// iterators over its bytes: a parser reads a report of any size through it
// with the memory of one piece. A read error ends the range early and is
// remembered, so that a failed read is never taken for the end of the file.
class FileChunks {
public:
    explicit FileChunks(std::FILE* file) : file_(file) { refill(); }
    FileChunks(const FileChunks&) = delete;
    FileChunks& operator=(const FileChunks&) = delete;

    bool read_failed() const { return failed_; }

    // Moves on to the bracket that closes the array or object whose opening
    // bracket was the last byte read, leaving that bracket unread; at the
    // end of the file when none closes it. Brackets inside strings do not
    // count. A parser that has just seen `[` or `{` and calls this reads the
    // value as empty, without looking at a byte of its contents: the
    // statements of a report of 70 MB pass at the speed of a byte scan.
    void skip_nested();

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = const char&;

        Iterator() = default;  // the end
        explicit Iterator(FileChunks* chunks) : chunks_(chunks) {}

        reference operator*() const { return chunks_->piece_[chunks_->at_]; }
        Iterator& operator++() {
            if (++chunks_->at_ == chunks_->filled_) chunks_->refill();
            return *this;
        }
        bool operator==(const Iterator& other) const { return at_end() == other.at_end(); }

    private:
        bool at_end() const { return chunks_ == nullptr || chunks_->filled_ == 0; }
        FileChunks* chunks_ = nullptr;
    };

    Iterator begin() { return Iterator(this); }
    static Iterator end() { return Iterator(); }

private:
    void refill();
    bool scan_piece(int& depth, bool& in_string, bool& escaped);
    void pass_string_text(bool& in_string, bool& escaped);

    std::FILE* file_;
    std::array<char, 64 * 1024> piece_{};
    std::size_t filled_ = 0;
    std::size_t at_ = 0;
    bool failed_ = false;
};
