#pragma once

#include "cli/commands.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The arguments of one subcommand: its positional arguments and the values of
// its options ("-o FILE"), each option given at most once.
struct ParsedArguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string, std::less<>> options;

    std::string option(std::string_view name, std::string fallback) const;
};

// Parses `args` for a subcommand that takes `positional_count` positional
// arguments and the value options `option_names`. On "--help" or "-h" prints the
// synopsis and sets `exit_status` to done; on bad usage reports it and sets
// the usage status. True when the subcommand should run.
bool parse_arguments(const Arguments& args, std::string_view synopsis, std::size_t positional_count,
                     std::initializer_list<std::string_view> option_names, ParsedArguments& parsed, int& exit_status);

// Why the file at `path` cannot be read whole: "not found", "not a regular
// file" (a directory, a FIFO, a device), "cannot be read"; empty when it can.
// Only looks: a FIFO is never opened.
std::string file_problem(const std::filesystem::path& path);

// After a failed read of the file named by the command-line `argument`: says
// on standard error why, and returns the usage status.
int report_unreadable_file(const std::string& argument);

// A path given on the command line, in the platform's own form. Arguments
// are the bytes given on Linux and UTF-8 on Windows (read from the wide
// command line), so a name in any characters arrives whole.
std::filesystem::path path_argument(const std::string& argument);

// An argument echoed in a message on the terminal.
std::string argument_for_terminal(const std::string& argument);

// A backup file named on the command line, a path of the server, as the
// backup statement carries it (ANSI). False when it is empty or holds a
// character that GBK lacks.
bool backup_path_argument(const std::string& argument, std::string& ansi_path);

// The run directory (where db.dat lies) of `--run-dir DIR` (`given`), else
// the current directory.
std::filesystem::path run_directory_argument(const std::string& given);

// Why the run directory of `--run-dir DIR` cannot be used (it is not there);
// empty when it can, or when none was given.
std::string run_directory_problem(const std::string& given);
