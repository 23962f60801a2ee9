#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The built `dbupgrade` run as a process, as an administrator runs it.
struct ProcessResult {
    int exit_status = -1;  // -1 when it did not exit normally
    std::string out;       // standard output, as written (UTF-8)
    std::string err;       // standard error
};

// Where and how the process runs.
struct ProcessSetup {
    std::filesystem::path directory;       // the test's current directory when empty
    std::vector<std::string> environment;  // "NAME=value" added to the test's own
    std::filesystem::path output;          // where standard output goes; captured when empty
};

// Runs `dbupgrade ARGS`, standard input empty, and waits for it to end; one
// that has not ended after a minute is killed (exit status 124), so that a
// command that blocks fails its test instead of holding it.
ProcessResult run_dbupgrade(const std::vector<std::string>& args, const ProcessSetup& setup);
ProcessResult run_dbupgrade(const std::vector<std::string>& args, const std::filesystem::path& directory = {});

// The output split into lines, without their line ends.
std::vector<std::string> lines_of(const std::string& output);
