#pragma once

#include "cli/commands.h"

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
// arguments and the value options `option_names`. On "--help" prints the
// synopsis and sets `exit_status` to done; on bad usage reports it and sets
// the usage status. True when the subcommand should run.
bool parse_arguments(const Arguments& args, std::string_view synopsis, std::size_t positional_count,
                     std::initializer_list<std::string_view> option_names, ParsedArguments& parsed, int& exit_status);

// A path given on the command line as the engine holds paths (ANSI text).
std::string ansi_path_argument(const std::string& argument);

// The same, as a directory that ends in the platform's separator.
std::string ansi_directory_argument(const std::string& argument);

// A backup file named on the command line, a path of the server, as the
// backup statement carries it (ANSI). False when it is empty or, where the
// command line is UTF-8, holds a character that GBK lacks.
bool backup_path_argument(const std::string& argument, std::string& ansi_path);

// Why a settings file named on the command line cannot be used (it is not
// there); empty when it can, or when none was named.
std::string settings_file_problem(const std::string& settings_file);
