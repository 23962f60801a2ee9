#include "cli/console_output.h"

#include "runtime/ascii_text.h"
#include "runtime/codepage.h"

#include <windows.h>

#include <algorithm>
#include <iostream>
#include <string>

namespace {

// Collects the bytes written and passes the whole characters among them to
// the console at each flush; a lead byte whose trail byte has not come yet
// waits for it, so that a character split between two writes stays one.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}
    ~ConsoleBuffer() override { write_through(pending_.size()); }

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) pending_ += traits_type::to_char_type(c);
        return pending_.size() >= kFlushSize && sync() != 0 ? traits_type::eof() : traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending_.append(s, static_cast<std::size_t>(n));
        return pending_.size() >= kFlushSize && sync() != 0 ? 0 : n;
    }

    int sync() override { return write_through(whole_characters()); }

private:
    static constexpr std::size_t kFlushSize = 8192;

    // The length of the pending bytes without a lead byte at their very end.
    std::size_t whole_characters() const {
        std::size_t at = 0;
        std::size_t last = 0;
        while (at < pending_.size()) {
            last = at;
            at += gbk_character_length(pending_, at);
        }
        if (!pending_.empty() && last == pending_.size() - 1 && is_gbk_lead_byte(pending_[last])) return last;
        return at;
    }

    // Writes the first `length` pending bytes; 0, or -1 when the console refused them.
    int write_through(std::size_t length) {
        const std::u16string text = ansi_to_utf16(std::string_view(pending_).substr(0, length));
        pending_.erase(0, length);
        for (std::size_t at = 0; at < text.size();) {
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - at, kFlushSize));
            if (!WriteConsoleW(console_, text.data() + at, chunk, &written, nullptr) || written == 0) return -1;
            at += written;
        }
        return 0;
    }

    HANDLE console_;
    std::string pending_;
};

// The console behind `handle`, when it is one: GetConsoleMode fails on a file or a pipe.
bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

std::unique_ptr<std::streambuf> console_buffer(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return is_console(handle) ? std::make_unique<ConsoleBuffer>(handle) : nullptr;
}

}  // namespace

ConsoleOutput::ConsoleOutput()
    : out_(console_buffer(STD_OUTPUT_HANDLE)),
      err_(console_buffer(STD_ERROR_HANDLE)),
      cout_buffer_(std::cout.rdbuf()),
      cerr_buffer_(std::cerr.rdbuf()) {
    if (out_) std::cout.rdbuf(out_.get());
    if (err_) std::cerr.rdbuf(err_.get());
}

ConsoleOutput::~ConsoleOutput() {
    std::cout.flush();
    std::cerr.flush();
    std::cout.rdbuf(cout_buffer_);
    std::cerr.rdbuf(cerr_buffer_);
}
