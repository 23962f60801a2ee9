#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The built `dbupgrade` run as a process, as an administrator runs it; the
// Windows build's tests run dbupgrade.exe under Wine the same way.
struct ProcessResult {
    int exit_status = -1;  // -1 when it did not exit normally; 124 when it ran out of time
    std::string out;       // standard output, as written (UTF-8; the console code page on Windows)
    std::string err;       // standard error
};

// Runs `command` (a program, then its arguments) in `directory` (the test's
// current directory when empty), standard input empty, and waits for it to
// end, two minutes at most.
ProcessResult run_process(const std::vector<std::string>& command, const std::filesystem::path& directory = {});

// Runs the Linux build's `dbupgrade ARGS` that way.
ProcessResult run_dbupgrade(const std::vector<std::string>& args, const std::filesystem::path& directory = {});

// The output split into lines, without their line ends.
std::vector<std::string> lines_of(const std::string& output);
