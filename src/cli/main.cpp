#include "cli/command_arguments.h"
#include "cli/command_help.h"
#include "cli/commands.h"
#include "cli/console_services.h"
#include "cli/exit_reason.h"

#include <csignal>
#include <filesystem>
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
     "run [SETTINGS] [--run-dir DIR] [--no-procs] [--dry-run] [--backup-to SERVER_FILE] [--report FILE]\n"
     "                [--verify] [--no-progress]"},
    {"backup", backup_command, "backup SERVER_FILE [SETTINGS]"},
    {"verify", verify_command, "verify [SETTINGS] [--run-dir DIR]"},
    {"pack", pack_command, "pack SRC_DIR [-o FILE]"},
    {"list", list_command, "list FILE"},
    {"unpack", unpack_command, "unpack FILE -C DIR"},
    {"prepare", prepare_command, "prepare SCRIPT"},
    {"check", check_command, "check FILE [--dbms KIND]"},
    {"summary", summary_command, "summary REPORT_OR_DIR... [--csv FILE]"},
};

void print_usage(std::ostream& out) {
    out << "usage: dbupgrade SUBCOMMAND [ARGS]    (dbupgrade SUBCOMMAND --help: one subcommand)\n\n";
    for (const Subcommand& sub : kSubcommands) out << "  dbupgrade " << sub.synopsis << '\n';
    out << "\nSETTINGS is --settings FILE (an INI file), or the values themselves in place of a settings file\n"
           "or the registry: --server SERVER --database DB [--path DIR] [--odbc-driver NAME].\n";
    out << "SERVER_FILE is a path on the database server's file system, not on this computer.\n";
    out << "\nOptions take --name=value as well as --name value; 'dbupgrade help SUBCOMMAND' shows one subcommand.\n";
    out << '\n' << exit_status_table();
}

}  // namespace

int usage_error(const std::string& message) {
    std::cerr << "dbupgrade: " << message << "\n(see 'dbupgrade --help')\n";
    return kExitUsage;
}

int command_failed(std::string_view command, std::string_view ansi_reason, int exit_status) {
    write_exit_reason(std::cerr, command, ansi_reason, exit_status);
    return exit_status;
}

namespace {

const Subcommand* subcommand_named(std::string_view name) {
    for (const Subcommand& sub : kSubcommands)
        if (sub.name == name) return &sub;
    return nullptr;
}

// `dbupgrade help CMD`: what `dbupgrade CMD --help` prints.
int help_command(const Arguments& args) {
    if (args.empty()) {
        print_usage(std::cout);
        return kExitDone;
    }
    const Subcommand* sub = args.size() == 1 ? subcommand_named(args.front()) : nullptr;
    if (sub == nullptr) return usage_error("help: name one subcommand, such as 'dbupgrade help run'");
    return sub->action({"--help"});
}

// `run`, `verify` and `backup` write the reason line of their status themselves, from what their run found.
bool ends_own_output(std::string_view name) { return name == "run" || name == "verify" || name == "backup"; }

// `command_line` holds the subcommand and its arguments.
int run_subcommand(const Arguments& command_line) {
    if (command_line.empty()) {
        print_usage(std::cerr);
        return kExitUsage;
    }
    const std::string& name = command_line.front();
    const Arguments args(command_line.begin() + 1, command_line.end());
    if (name == "--help" || name == "-h") return status_with_output_checked(help_command({}));
    if (name == "help") return status_with_output_checked(help_command(args));
    if (name == "--version" || name == "version") {
        std::cout << "dbupgrade " << DBUP_VERSION << '\n';
        return status_with_output_checked(kExitDone);
    }
    const Subcommand* sub = subcommand_named(name);
    if (sub == nullptr) return usage_error("unknown subcommand '" + argument_for_terminal(name) + "'");
    const int status = sub->action(args);
    if (ends_own_output(name)) return status_with_output_checked(status);
    // A command that failed has said why already, in its last line.
    return status == kExitDone ? status_with_output_checked(status, name) : status;
}

}  // namespace

#ifdef _WIN32
#include "cli/console_output.h"

// The wide command line, so that a path in characters outside the ANSI code
// page arrives whole; the arguments go on as UTF-8.
int wmain(int argc, wchar_t** argv) {
    const ConsoleOutput console;
    Arguments command_line;
    for (int i = 1; i < argc; ++i) {
        const std::u8string utf8 = std::filesystem::path(argv[i]).u8string();
        command_line.emplace_back(utf8.begin(), utf8.end());
    }
    return run_subcommand(command_line);
}
#else
int main(int argc, char** argv) {
    // A reader that went away (`dbupgrade run | head`) makes the output fail
    // like a full disk, checked at the end; it must not end an upgrade half
    // way, without its report.
    std::signal(SIGPIPE, SIG_IGN);
    return run_subcommand(Arguments(argv + 1, argv + argc));
}
#endif
