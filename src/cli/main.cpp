#include "cli/commands.h"

#include <cstring>
#include <iostream>
#include <string_view>

namespace {

struct Subcommand {
    std::string_view name;
    int (*action)(const Arguments&);
    std::string_view synopsis;
};

constexpr Subcommand kSubcommands[] = {
    {"run", run_command,
     "run [--settings FILE] [--run-dir DIR] [--no-procs] [--dry-run] [--backup-to SERVER_FILE] [--report FILE]"},
    {"backup", backup_command, "backup SERVER_FILE [--settings FILE]"},
    {"pack", pack_command, "pack SRC_DIR [-o FILE]"},
    {"list", list_command, "list FILE"},
    {"unpack", unpack_command, "unpack FILE -C DIR"},
    {"prepare", prepare_command, "prepare SCRIPT"},
    {"check", check_command, "check FILE [--dbms KIND]"},
};

void print_usage(std::ostream& out) {
    out << "usage: dbupgrade SUBCOMMAND [ARGS]\n\n";
    for (const Subcommand& sub : kSubcommands) out << "  dbupgrade " << sub.synopsis << '\n';
    out << "\nSERVER_FILE is a path on the database server's file system, not on this computer.\n"
           "\nexit status: 0 done, 1 bad usage or failed check/prepare, 2 could not connect,\n"
           "3 upgrade interrupted, 4 procedure installation failed, 5 connection lost,\n"
           "6 another upgrade holds the lock (nothing changed), 7 the backup failed (nothing changed)\n";
}

}  // namespace

int usage_error(const std::string& message) {
    std::cerr << "dbupgrade: " << message << "\n(see 'dbupgrade --help')\n";
    return kExitUsage;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        print_usage(std::cerr);
        return kExitUsage;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        print_usage(std::cout);
        return kExitDone;
    }
    const Arguments args(argv + 2, argv + argc);
    for (const Subcommand& sub : kSubcommands)
        if (sub.name == name) return sub.action(args);
    return usage_error("unknown subcommand '" + std::string(name) + "'");
}
