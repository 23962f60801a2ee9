#pragma once

#include <memory>
#include <streambuf>

// While it lives, std::cout and std::cerr that are a console write their
// text (ANSI, GBK) with WriteConsoleW as UTF-16, so that Chinese reads right
// whatever the console's code page: GBK bytes through the C library show as
// other characters on a console whose code page is not 936, and even on one
// that is, where the C library passes them on byte by byte. Output that is
// redirected (a file, a pipe) stays GBK bytes. Construct it before anything
// is written; it flushes and restores the streams at its end.
class ConsoleOutput {
public:
    ConsoleOutput();
    ~ConsoleOutput();
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;

private:
    std::unique_ptr<std::streambuf> out_;
    std::unique_ptr<std::streambuf> err_;
    std::streambuf* cout_buffer_;
    std::streambuf* cerr_buffer_;
};
