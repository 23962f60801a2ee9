#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// The built `dbupgrade` run as a process, as an administrator runs it; the
// Windows build's tests run dbupgrade.exe under Wine the same way.
struct ProcessResult {
    int exit_status = -1;  // -1 when it did not exit normally
    std::string out;       // standard output, as written (UTF-8; the console code page on Windows)
    std::string err;       // standard error
};

// Where and how the process runs.
struct ProcessSetup {
    std::filesystem::path directory;       // the test's current directory when empty
    std::vector<std::string> environment;  // "NAME=value" added to the test's own
    std::filesystem::path output;          // where standard output goes; captured when empty
    // Run as root, the process gives up the capabilities that let root read
    // any file (through setpriv), so that a file of mode 000 is unreadable.
    bool without_read_override = false;
};

// Runs `command` (a program, then its arguments), standard input empty, and
// waits for it to end; one that has not ended after `limit` (a minute) is
// killed (exit status 124), so that a command that blocks fails its test
// instead of holding it.
ProcessResult run_process(const std::vector<std::string>& command, const ProcessSetup& setup,
                          std::chrono::seconds limit = std::chrono::seconds(60));

// Runs the Linux build's `dbupgrade ARGS` that way.
ProcessResult run_dbupgrade(const std::vector<std::string>& args, const ProcessSetup& setup);
ProcessResult run_dbupgrade(const std::vector<std::string>& args, const std::filesystem::path& directory = {});

// The output split into lines, without their line ends.
std::vector<std::string> lines_of(const std::string& output);
