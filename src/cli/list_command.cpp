#include "cli/command_arguments.h"
#include "cli/commands.h"
#include "cli/package_input.h"
#include "cli/terminal_text.h"

#include <iostream>
#include <string>

int list_command(const Arguments& args) {
    PackageArguments input;
    if (!parse_package_arguments(args, "list FILE", {}, input)) return input.exit_status;

    // One line per entry: its name, a tab, its script's length in bytes.
    std::string out;
    out.reserve(input.package.split.entries.size() * 40);
    for (const EntryView& entry : input.package.split.entries) {
        append_name_for_terminal(out, entry.name);
        out += '\t';
        out += std::to_string(entry.reversed_body.size());
        out += '\n';
    }
    std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
    return kExitDone;  // a write error is found at the end, as for every command's output
}
