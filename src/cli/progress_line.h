#pragma once

#include "window/action_progress.h"

#include <condition_variable>
#include <iosfwd>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>

// The progress of `dbupgrade run` as one line on standard error, redrawn in
// place at each unit and once a second:
//   [ 37/412] 升级步骤 20170521：第 12/80 条语句（已用 3 秒）
// Standard output stays byte for byte what it is without it: for its
// lifetime the line is cleared before anything goes to std::cout (which it
// watches through a stream buffer of its own), and at its end.
class ProgressLine {
public:
    // Whether standard error is a terminal that can redraw a line in place.
    static bool terminal_available();

    // Watches std::cout and draws on `err`, from now until destroyed.
    explicit ProgressLine(std::ostream& err);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void unit_started(UnitKind kind, int number, int total, const std::string& ansi_text);

private:
    // Passes every byte on to the real standard output, the line cleared first.
    class OutputWatch : public std::streambuf {
    public:
        OutputWatch(ProgressLine& line, std::streambuf& out) : line_(line), out_(out) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;

    private:
        ProgressLine& line_;
        std::streambuf& out_;
    };

    void tick();
    // These three with mutex_ held.
    void redraw();  // the current unit, if any
    std::string line() const;
    void draw();
    void clear();

    std::ostream& err_;
    std::ostream* err_tie_;
    std::mutex mutex_;
    ActionProgress progress_;
    bool drawn_ = false;
    std::string drawn_line_;  // as last drawn, for the terminal
    bool stopping_ = false;
    std::condition_variable stop_;
    OutputWatch watch_;
    std::streambuf* cout_buffer_;
    std::thread ticker_;
};
