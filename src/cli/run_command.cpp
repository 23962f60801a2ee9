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

// The INI file that the run takes its settings from; empty where the
// settings are the registry's.
std::filesystem::path settings_file(const RunOptions& options) {
    return options.settings_file.empty() ? default_settings_file() : path_argument(options.settings_file);
}

// A settings file or run directory that is not there is a mistake to report,
// not an empty configuration to run with: the run would only end in the
// driver's "no server" error, which names neither.
std::string missing_path_problem(const RunOptions& options) {
    if (const std::filesystem::path file = settings_file(options); !file.empty()) {
        if (const std::string problem = file_problem(file); !problem.empty())
            return "settings file '" + path_for_terminal(file) + "': " + problem;
    }
    if (!options.run_dir.empty() && !directory_exists(path_argument(options.run_dir)))
        return "run directory '" + argument_for_terminal(options.run_dir) + "': not found";
    return {};
}

std::filesystem::path run_path(const RunOptions& options) {
    return options.run_dir.empty() ? current_directory() : path_argument(options.run_dir);
}

void print_line(const std::string& ansi) { std::cout << for_terminal(ansi) << std::endl; }

// Whether every procedure and trigger that the run was to rebuild was
// rebuilt: a refused package entry or a failed script batch leaves one as it
// was, which the administrator who scripts the run has to hear about.
bool all_rebuilt(const UpgradeOutcome& outcome) {
    const bool scripts = !outcome.steps || !outcome.steps->rebuild || outcome.steps->rebuild->all_rebuilt();
    const bool package = !outcome.install || *outcome.install == InstallOutcome::installed;
    return scripts && package;
}

int exit_status_of(const UpgradeOutcome& outcome) {
    if (outcome.stopped) return kExitStopped;
    if (outcome.steps && outcome.steps->end == StepsEnd::interrupted) return kExitInterrupted;
    if (!all_rebuilt(outcome)) return kExitProcsFailed;
    return kExitDone;
}

// The real click over a session that sends only read-only queries and prints
// every other statement: what it prints is what a run would send, assuming
// that every statement succeeds. Only a stop (the marker unreadable, the
// connection lost) is an error of the dry run itself.
int dry_run(const w_db_upgrade& w) {
    DrySession dry(w.sqlca, print_line);
    w_db_upgrade dry_window(w, dry);
    return cb_1_clicked(dry_window).stopped ? kExitStopped : kExitDone;
}

int upgrade(w_db_upgrade& w, bool dry_run_only) {
    return dry_run_only ? dry_run(w) : exit_status_of(cb_1_clicked(w));
}

}  // namespace

int run_command(const Arguments& args) {
    RunOptions options;
    int exit_status = kExitDone;
    if (!parse_run_options(args, options, exit_status)) return exit_status;
    if (const std::string problem = missing_path_problem(options); !problem.empty()) {
        std::cerr << "dbupgrade: run: " << problem << '\n';
        return kExitUsage;
    }

    const std::unique_ptr<Settings> settings = open_settings(settings_file(options));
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
