#include "cli/command_arguments.h"
#include "cli/commands.h"
#include "cli/console_services.h"
#include "cli/package_input.h"
#include "cli/terminal_text.h"
#include "runtime/ascii_text.h"
#include "runtime/codepage.h"
#include "runtime/files.h"

#include <filesystem>
#include <iostream>
#include <set>
#include <string_view>
#include <system_error>

namespace {

// Whether the GBK name holds a separator or another character that would make
// it more than a name; judged by characters, since the trail byte of a
// double-byte character may be 0x5C, the byte of '\\' (乗 is 0x81 0x5C), while
// a '/' after a lead byte is a '/' (on Windows too, where the name becomes
// U+FFFD and '/').
bool holds_separator(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); i += gbk_character_length(name, i))
        if (name[i] == '/' || name[i] == '\\' || name[i] == ':' || name[i] == '\0') return true;
    return false;
}

// An entry name becomes a file of the target directory only when it names a
// file right there: a package must not write outside that directory. Checked
// on the name as the file system will take it too, since bytes that are not
// GBK reach it as they are.
bool is_plain_file_name(std::string_view name) {
    if (name.empty() || holds_separator(name)) return false;
    const std::filesystem::path file = path_from_ansi(name);
    return file == file.filename() && file != "." && file != "..";
}

bool names_are_safe(const LoadedPackage& package) {
    std::set<std::string_view> seen;
    for (const EntryView& entry : package.split.entries) {
        if (!is_plain_file_name(entry.name)) {
            command_failed("unpack", "entry name '" + std::string(entry.name) + "' is not a plain file name", kExitUsage);
            return false;
        }
        if (!seen.insert(entry.name).second) {
            command_failed("unpack", "entry name '" + std::string(entry.name) + "' occurs twice", kExitUsage);
            return false;
        }
    }
    return true;
}

// Every file is looked at before the first is written, so that a refusal
// leaves the directory as it was: a FIFO or a device named like an entry
// would be replaced by it (and on Windows, a device name is a device).
bool targets_are_files(const LoadedPackage& package, const std::string& directory) {
    for (const EntryView& entry : package.split.entries) {
        const std::string problem = output_file_problem(path_argument(directory) / path_from_ansi(entry.name));
        if (problem.empty()) continue;
        std::string reason(1, '\'');
        reason.append(entry.name).append("' in ").append(reason_argument(directory)).append(" ").append(to_ansi(problem));
        command_failed("unpack", reason, kExitUsage);
        return false;
    }
    return true;
}

}  // namespace

int unpack_command(const Arguments& args) {
    PackageArguments input;
    if (!parse_package_arguments(args, "unpack FILE -C DIR", {"-C"}, input)) return input.exit_status;
    if (!input.parsed.options.contains("-C"))
        return command_failed("unpack", "-C DIR names no directory (see 'dbupgrade help unpack')", kExitUsage);
    if (!names_are_safe(input.package)) return kExitUsage;

    const std::string& directory = input.parsed.options.at("-C");
    if (!targets_are_files(input.package, directory)) return kExitUsage;
    std::error_code error;
    std::filesystem::create_directories(path_argument(directory), error);
    for (const EntryView& entry : input.package.split.entries) {
        if (!replace_file(path_argument(directory) / path_from_ansi(entry.name), reverse_bytes(entry.reversed_body)))
            return command_failed(
                "unpack", "cannot write " + std::string(entry.name) + " into " + reason_argument(directory), kExitUsage);
    }
    std::cout << input.package.split.entries.size() << " scripts unpacked into " << argument_for_terminal(directory)
              << '\n';
    return kExitDone;
}
