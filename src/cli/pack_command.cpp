#include "cli/command_arguments.h"
#include "cli/commands.h"
#include "cli/console_services.h"
#include "procpack/builder.h"
#include "runtime/list_box.h"

#include <iostream>

int pack_command(const Arguments& args) {
    ParsedArguments parsed;
    int status = kExitDone;
    if (!parse_arguments(args, "pack SRC_DIR [-o FILE]", 1, {"-o"}, parsed, status)) return status;
    const std::string out_file = parsed.option("-o", "db.dat");

    ConsoleServices ops(std::cout);
    ListBox listing;
    if (!build_package(ops, listing, path_argument(parsed.positional[0]), path_argument(out_file)))
        return kExitUsage;
    std::cout << listing.count() << " scripts packed into " << argument_for_terminal(out_file) << '\n';
    return kExitDone;
}
