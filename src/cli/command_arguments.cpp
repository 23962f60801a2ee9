#include "cli/command_arguments.h"

#include "runtime/codepage.h"
#include "runtime/files.h"
#include "upgrade/database_backup.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

std::string ParsedArguments::option(std::string_view name, std::string fallback) const {
    const auto it = options.find(name);
    return it == options.end() ? std::move(fallback) : it->second;
}

namespace {

bool is_option(std::string_view name, std::initializer_list<std::string_view> option_names) {
    return std::find(option_names.begin(), option_names.end(), name) != option_names.end();
}

// Empty when the arguments fit, else what is wrong with them.
std::string sort_arguments(const Arguments& args, std::size_t positional_count,
                           std::initializer_list<std::string_view> option_names, ParsedArguments& parsed) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (is_option(arg, option_names)) {
            if (i + 1 == args.size()) return "option " + arg + " needs a value";
            if (!parsed.options.emplace(arg, args[++i]).second) return "option " + arg + " given twice";
        } else if (arg.size() > 1 && arg.front() == '-') {
            return "unknown option " + arg;
        } else {
            parsed.positional.push_back(arg);
        }
    }
    if (parsed.positional.size() != positional_count) return "wrong number of arguments";
    return {};
}

}  // namespace

bool parse_arguments(const Arguments& args, std::string_view synopsis, std::size_t positional_count,
                     std::initializer_list<std::string_view> option_names, ParsedArguments& parsed, int& exit_status) {
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::cout << "usage: dbupgrade " << synopsis << '\n';
        exit_status = kExitDone;
        return false;
    }
    const std::string problem = sort_arguments(args, positional_count, option_names, parsed);
    if (problem.empty()) return true;
    exit_status = usage_error(problem + "; usage: dbupgrade " + std::string(synopsis));
    return false;
}

std::string ansi_path_argument(const std::string& argument) {
#ifdef _WIN32
    return argument;  // arguments arrive in the ANSI code page already
#else
    std::string ansi;
    return try_to_ansi(argument, ansi) ? ansi : argument;
#endif
}

std::string ansi_directory_argument(const std::string& argument) {
    std::string directory = ansi_path_argument(argument);
    if (directory.empty() || (directory.back() != path_separator() && directory.back() != '/'))
        directory += path_separator();
    return directory;
}

bool backup_path_argument(const std::string& argument, std::string& ansi_path) {
#ifdef _WIN32
    ansi_path = argument;  // arguments arrive in the ANSI code page already
    return !ansi_path.empty();
#else
    return backup_path_to_ansi(argument, ansi_path);
#endif
}

std::string settings_file_problem(const std::string& settings_file) {
    std::error_code error;
    if (settings_file.empty() || std::filesystem::is_regular_file(settings_file, error)) return {};
    return "settings file '" + settings_file + "' not found";
}
