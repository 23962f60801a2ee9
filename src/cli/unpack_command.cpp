#include "cli/command_arguments.h"
#include "cli/commands.h"
#include "cli/console_services.h"
#include "cli/package_input.h"
#include "runtime/files.h"

#include <filesystem>
#include <iostream>
#include <set>
#include <string_view>
#include <system_error>

namespace {

// An entry name becomes a file of the target directory only when it names a
// file right there: a package must not write outside that directory.
bool is_plain_file_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

bool names_are_safe(const LoadedPackage& package) {
    std::set<std::string_view> seen;
    for (const EntryView& entry : package.split.entries) {
        if (!is_plain_file_name(entry.name)) {
            std::cerr << "dbupgrade: unpack: entry name '" << for_terminal(std::string(entry.name)) << "' is not a plain file name\n";
            return false;
        }
        if (!seen.insert(entry.name).second) {
            std::cerr << "dbupgrade: unpack: entry name '" << for_terminal(std::string(entry.name)) << "' occurs twice\n";
            return false;
        }
    }
    return true;
}

}  // namespace

int unpack_command(const Arguments& args) {
    PackageArguments input;
    if (!parse_package_arguments(args, "unpack FILE -C DIR", {"-C"}, input)) return input.exit_status;
    if (!input.parsed.options.contains("-C")) return usage_error("unpack needs -C DIR");
    if (!names_are_safe(input.package)) return kExitUsage;

    const std::string directory = ansi_directory_argument(input.parsed.options.at("-C"));
    std::error_code error;
    std::filesystem::create_directories(native_path(directory), error);
    for (const EntryView& entry : input.package.split.entries) {
        const std::string target = directory + std::string(entry.name);
        if (!replace_file(target, reverse_bytes(entry.reversed_body))) {
            std::cerr << "dbupgrade: unpack: cannot write " << for_terminal(target) << '\n';
            return kExitUsage;
        }
    }
    std::cout << input.package.split.entries.size() << " scripts unpacked into " << input.parsed.options.at("-C") << '\n';
    return kExitDone;
}
