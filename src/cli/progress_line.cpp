#include "cli/progress_line.h"

#include "cli/console_services.h"
#include "cli/terminal_text.h"
#include "runtime/unit_texts.h"

#include <chrono>
#include <iostream>

#ifdef _WIN32
#include <windows.h>

#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Back to the start of the line, and the line erased to its end.
constexpr const char* kClearLine = "\r\x1b[K";

std::string counter(int number, int total) {
    if (total == 0) return {};
    const std::string of = std::to_string(total);
    std::string shown = std::to_string(number);
    if (shown.size() < of.size()) shown.insert(0, of.size() - shown.size(), ' ');
    return "[" + shown + "/" + of + "] ";
}

}  // namespace

bool ProgressLine::terminal_available() {
#ifdef _WIN32
    if (!_isatty(_fileno(stderr))) return false;
    // The console redraws the line only with its escape sequences switched on.
    HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    return GetConsoleMode(console, &mode) && SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
#else
    return isatty(STDERR_FILENO) == 1;
#endif
}

// Standard error flushes standard output before each write as a rule; here
// the watch does what that is for, and a flush from inside a drawing would
// come back into it.
ProgressLine::ProgressLine(std::ostream& err)
    : err_(err),
      err_tie_(err.tie(nullptr)),
      watch_(*this, *std::cout.rdbuf()),
      cout_buffer_(std::cout.rdbuf(&watch_)),
      ticker_([this] { tick(); }) {}

ProgressLine::~ProgressLine() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        clear();
    }
    stop_.notify_all();
    ticker_.join();
    std::cout.rdbuf(cout_buffer_);
    err_.tie(err_tie_);
}

void ProgressLine::unit_started(UnitKind kind, int number, int total, const std::string& ansi_text) {
    const std::lock_guard lock(mutex_);
    progress_.unit_started(kind, number, total, ansi_text);
    draw();
}

void ProgressLine::tick() {
    std::unique_lock lock(mutex_);
    // A unit starts at any moment: looking four times a second shows each of
    // its seconds within a quarter of one.
    while (!stop_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stopping_; })) redraw();
}

void ProgressLine::redraw() {
    if (progress_.unit_text().empty()) return;
    if (drawn_ && line() == drawn_line_) return;
    draw();
}

// Names in the unit's text are escaped as `list` escapes them.
std::string ProgressLine::line() const {
    const long long seconds = progress_.seconds();
    return counter(progress_.number(), progress_.total()) + name_for_terminal(progress_.unit_text()) +
           (seconds >= 1 ? for_terminal(elapsed_text(seconds)) : std::string());
}

void ProgressLine::draw() {
    drawn_line_ = line();
    err_ << kClearLine << drawn_line_ << std::flush;
    drawn_ = true;
}

void ProgressLine::clear() {
    if (!drawn_) return;
    err_ << kClearLine << std::flush;
    drawn_ = false;
}

ProgressLine::OutputWatch::int_type ProgressLine::OutputWatch::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const std::lock_guard lock(line_.mutex_);
    line_.clear();
    return out_.sputc(traits_type::to_char_type(c));
}

// A flush ends each line of the command's output: the progress comes back
// below it at once rather than at the next second.
int ProgressLine::OutputWatch::sync() {
    const int result = out_.pubsync();
    const std::lock_guard lock(line_.mutex_);
    line_.redraw();
    return result;
}

std::streamsize ProgressLine::OutputWatch::xsputn(const char* s, std::streamsize n) {
    const std::lock_guard lock(line_.mutex_);
    line_.clear();
    return out_.sputn(s, n);
}
