#include "cli/command_arguments.h"
#include "cli/commands.h"
#include "cli/console_services.h"
#include "cli/console_view.h"
#include "runtime/files.h"
#include "runtime/odbc_session.h"
#include "runtime/settings_store.h"
#include "upgrade/dry_session.h"
#include "window/click_actions.h"
#include "window/w_db_upgrade.h"
#include "window/window_open.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr std::string_view kSynopsis = "run [--settings FILE] [--run-dir DIR] [--no-procs] [--dry-run]";

struct RunOptions {
    std::string settings_file;  // as given; empty for the default file
    std::string run_dir;        // as given; empty for the current directory
    bool no_procs = false;
    bool dry_run = false;
};

// Takes `flag` out of `args`; true when it was there.
bool take_flag(Arguments& args, const std::string& flag) {
    const auto end = std::remove(args.begin(), args.end(), flag);
    const bool found = end != args.end();
    args.erase(end, args.end());
    return found;
}

bool parse_run_options(Arguments args, RunOptions& options, int& exit_status) {
    options.no_procs = take_flag(args, "--no-procs");
    options.dry_run = take_flag(args, "--dry-run");
    ParsedArguments parsed;
    if (!parse_arguments(args, kSynopsis, 0, {"--settings", "--run-dir"}, parsed, exit_status)) return false;
    options.settings_file = parsed.option("--settings", {});
    options.run_dir = parsed.option("--run-dir", {});
    return true;
}

// A file or directory named on the command line that is not there is a
// mistake to report, not an empty configuration to run with.
std::string missing_path_problem(const RunOptions& options) {
    std::error_code error;
    if (!options.settings_file.empty() && !std::filesystem::is_regular_file(options.settings_file, error))
        return "settings file '" + options.settings_file + "' not found";
    if (!options.run_dir.empty() && !std::filesystem::is_directory(options.run_dir, error))
        return "run directory '" + options.run_dir + "' not found";
    return {};
}

std::string run_path(const RunOptions& options) {
    if (options.run_dir.empty()) return current_directory() + path_separator();
    return ansi_directory_argument(options.run_dir);
}

void print_line(const std::string& ansi) { std::cout << for_terminal(ansi) << std::endl; }

int exit_status_of(const UpgradeOutcome& outcome) {
    if (outcome.steps == StepsOutcome::interrupted) return kExitInterrupted;
    if (outcome.install && *outcome.install != InstallOutcome::installed) return kExitProcsFailed;
    return kExitDone;
}

// The real click over a session that sends only read-only queries and prints
// every other statement: what it prints is what a run would send, assuming
// that every statement succeeds.
void dry_run(const w_db_upgrade& w) {
    DrySession dry(w.sqlca, print_line);
    w_db_upgrade dry_window(w, dry);
    cb_1_clicked(dry_window);
}

int upgrade(w_db_upgrade& w, bool dry_run_only) {
    if (!dry_run_only) return exit_status_of(cb_1_clicked(w));
    dry_run(w);
    return kExitDone;
}

}  // namespace

int run_command(const Arguments& args) {
    RunOptions options;
    int exit_status = kExitDone;
    if (!parse_run_options(args, options, exit_status)) return exit_status;
    if (const std::string problem = missing_path_problem(options); !problem.empty())
        return usage_error("run: " + problem);

    const std::unique_ptr<Settings> settings = open_settings(options.settings_file);
    OdbcSession sqlca(odbc_driver_name(*settings));
    ConsoleServices ops(std::cout);
    ConsoleView view(ops, std::cout);
    w_db_upgrade w(sqlca, view, *settings);
    w.is_runpath = run_path(options);
    cbx_proc_toggled(w, /*checked=*/!options.no_procs);

    exit_status = ue_postopen(w) ? upgrade(w, options.dry_run) : kExitNoConnection;
    sqlca.disconnect();
    return exit_status;
}
