#include "cli/command_arguments.h"
#include "cli/commands.h"
#include "cli/package_input.h"
#include "cli/terminal_text.h"
#include "procpack/script_problems.h"
#include "procpack/server_kind.h"
#include "runtime/ascii_text.h"

#include <iostream>
#include <string>

namespace {

struct CheckCount {
    std::size_t checked = 0;
    std::size_t failed = 0;
};

// Looks at the entries meant for a session of kind `dbms` as the installer
// would prepare and send them, appending one line per problem found, which
// says what to do; an entry with any problem fails.
CheckCount check_entries(const PackageSplit& split, const std::string& dbms, std::string& report) {
    CheckCount count;
    for (const EntryView& entry : split.entries) {
        if (!entry_meant_for(dbms, entry.name)) continue;
        ++count.checked;
        const std::vector<ScriptProblem> problems = script_problems(reverse_bytes(entry.reversed_body));
        if (problems.empty()) continue;
        ++count.failed;
        for (const ScriptProblem problem : problems) {
            append_name_for_terminal(report, entry.name);
            report += std::string(": ") + problem_and_remedy(problem) + '\n';
        }
    }
    return count;
}

}  // namespace

int check_command(const Arguments& args) {
    PackageArguments input;
    if (!parse_package_arguments(args, "check FILE [--dbms KIND]", {"--dbms"}, input)) return input.exit_status;

    const std::string dbms = input.parsed.option("--dbms", "MSS");
    // Any other kind would pass as a SQL Server and check the wrong entries without a word.
    if (!equal_ignoring_case(dbms, "MSS") && !equal_ignoring_case(dbms, "ODBC"))
        return command_failed("check",
                              "unknown kind '" + reason_argument(dbms) +
                                  "' for --dbms: MSS (the default) or ODBC, in any letter case",
                              kExitUsage);
    std::string report;
    const CheckCount count = check_entries(input.package.split, dbms, report);
    report += std::to_string(count.checked) + " of " + std::to_string(input.package.split.entries.size()) +
              " entries are meant for " + dbms + "; " + std::to_string(count.failed) + " failed\n";
    std::cout.write(report.data(), static_cast<std::streamsize>(report.size()));
    if (count.failed == 0) return kExitDone;
    return command_failed("check",
                          std::to_string(count.failed) + " of " + std::to_string(count.checked) +
                              " entries cannot be prepared by the installer",
                          kExitUsage);
}
