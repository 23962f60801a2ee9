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

// Runs `dbupgrade ARGS` in `directory` (the test's current directory when
// empty), standard input empty, and waits for it to end.
ProcessResult run_dbupgrade(const std::vector<std::string>& args, const std::filesystem::path& directory = {});

// The output split into lines, without their line ends.
std::vector<std::string> lines_of(const std::string& output);
