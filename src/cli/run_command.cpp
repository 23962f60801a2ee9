#include "cli/command_arguments.h"
#include "cli/command_settings.h"
#include "cli/commands.h"
#include "cli/console_services.h"
#include "cli/console_view.h"
#include "cli/command_reason.h"
#include "cli/progress_line.h"
#include "report/report_recorder.h"
#include "cli/report_target.h"
#include "report/report_time.h"
#include "report/report_writer.h"
#include "report/reporting_session.h"
#include "report/reporting_view.h"
#include "report/run_reason.h"
#include "cli/run_verification.h"
#include "cli/signal_stop.h"
#include "cli/terminal_text.h"
#include "runtime/files.h"
#include "runtime/odbc_session.h"
#include "upgrade/database_backup.h"
#include "upgrade/dry_session.h"
#include "upgrade/version_marker.h"
#include "window/click_actions.h"
#include "window/w_db_upgrade.h"
#include "window/window_open.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr std::string_view kSynopsis =
    "run [--settings FILE | --server SERVER --database DB [--path DIR] [--odbc-driver NAME]] [--run-dir DIR]\n"
    "    [--no-procs] [--dry-run] [--backup-to SERVER_FILE] [--report FILE] [--verify] [--no-progress]\n"
    "  --server, --database, --path, --odbc-driver: the settings SERVERNAME, DATABASE, PATH, ODBC_DRIVER;\n"
    "  SERVER_FILE is a path on the database server's file system, not on this computer;\n"
    "  --verify checks afterwards that the database holds what the run was meant to give it";

struct RunOptions {
    CommandSettings settings;
    std::string run_dir;  // as given; empty for the current directory
    bool no_procs = false;
    bool dry_run = false;
    bool verify = false;
    bool no_progress = false;
    std::string backup_to;    // as given; empty: no backup
    std::string report_file;  // as given; empty: no report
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
    options.verify = take_flag(args, "--verify");
    options.no_progress = take_flag(args, "--no-progress");
    ParsedArguments parsed;
    if (!parse_arguments(args, kSynopsis, 0,
                         {"--settings", "--server", "--database", "--path", "--odbc-driver", "--run-dir", "--backup-to",
                          "--report"},
                         parsed, exit_status))
        return false;
    options.settings = command_settings(parsed);
    options.run_dir = parsed.option("--run-dir", {});
    options.backup_to = parsed.option("--backup-to", {});
    options.report_file = parsed.option("--report", {});
    return true;
}

// Settings that cannot name the store, or a run directory that is not there,
// are a mistake to report, not an empty configuration to run with: the run
// would only end in the driver's "no server" error, which names neither. A
// backup path that the statement cannot carry is refused before anything is sent.
std::string option_problem(const RunOptions& options, std::string& ansi_backup_path) {
    if (!options.settings.problem.empty()) return options.settings.problem;
    if (std::string problem = run_directory_problem(options.run_dir); !problem.empty()) return problem;
    if (!options.backup_to.empty() && !backup_path_argument(options.backup_to, ansi_backup_path))
        return "backup path '" + argument_for_terminal(options.backup_to) +
               "' is empty or holds a character that GBK cannot hold";
    if (options.dry_run && options.verify)
        return "--verify checks what a run changed, and a dry run changes nothing (dbupgrade verify checks the "
               "database as it is)";
    return {};
}

// Checked before anything else, so that a run never ends without the report asked for.
std::string report_file_problem(const RunOptions& options) {
    if (options.report_file.empty()) return {};
    // As given: made absolute, a Windows device name (NUL) becomes a \\.\ path.
    if (std::string problem =
            report_target_problem(path_argument(options.report_file), options.settings.file,
                                  options.settings.settings.get(), run_directory_argument(options.run_dir));
        !problem.empty())
        return problem;
    const std::filesystem::path report = std::filesystem::absolute(path_argument(options.report_file));
    const std::filesystem::path directory = report.parent_path();
    if (directory_exists(directory)) return {};
    return "report directory '" + path_for_terminal(directory) + "' not found";
}

// The dry run's lines carry the marker as the server answered it.
void print_line(const std::string& ansi) { std::cout << line_for_terminal(ansi) << std::endl; }

// Whether every procedure and trigger that the run was to rebuild was
// rebuilt: a refused package entry or a failed script batch leaves one as it
// was, which the administrator who scripts the run has to hear about.
bool all_rebuilt(const UpgradeOutcome& outcome) {
    const bool scripts = !outcome.steps || !outcome.steps->rebuild || outcome.steps->rebuild->all_rebuilt();
    const bool package = !outcome.install || *outcome.install == InstallOutcome::installed;
    return scripts && package;
}

int exit_status_of(const UpgradeOutcome& outcome, BackupOutcome backup) {
    if (outcome.lock == LockOutcome::held_elsewhere) return kExitLockHeld;
    if (outcome.stopped || backup == BackupOutcome::connection_lost) return kExitDatabaseFailure;
    if (backup == BackupOutcome::failed) return kExitBackupFailed;
    if (outcome.steps && outcome.steps->end == StepsEnd::interrupted) return kExitInterrupted;
    if (!all_rebuilt(outcome)) return kExitProcsFailed;
    return kExitDone;
}

// The backup as the step before changes of the click on `w`; none without a path.
std::function<bool()> backup_step(w_db_upgrade& w, const std::string& ansi_path, BackupOutcome& outcome) {
    if (ansi_path.empty()) return {};
    return [&w, &ansi_path, &outcome] {
        outcome = back_up_database(w.sqlca, w.view, ansi_path);
        return outcome == BackupOutcome::backed_up;
    };
}

// What the run works through: the real session, the console, and the
// recorder of the report behind both.
struct RunContext {
    Session& connected;  // the real session, under the reporting one
    ReportRecorder& recorder;
    const std::string& backup_path;  // ANSI; empty: no backup
};

// The real click over a session that sends only read-only queries and prints
// every other statement: what it prints is what a run would send, assuming
// that every statement succeeds. It takes no lock, and prints the backup
// statement instead of sending it. Only a stop (the marker unreadable, the
// connection lost) is an error of the dry run itself.
int dry_run(const w_db_upgrade& w, const RunContext& run) {
    DrySession dry(run.connected, print_line, w.catalogue);
    ReportingSession reported(dry, run.recorder, /*sends_changes=*/false);
    w_db_upgrade dry_window(w, reported);
    BackupOutcome backup = BackupOutcome::backed_up;
    const UpgradeOutcome outcome = cb_1_clicked(dry_window, backup_step(dry_window, run.backup_path, backup));
    return outcome.stopped ? kExitDatabaseFailure : kExitDone;
}

int upgrade(w_db_upgrade& w, const RunContext& run, bool dry_run_only) {
    if (dry_run_only) return dry_run(w, run);
    BackupOutcome backup = BackupOutcome::backed_up;
    const UpgradeOutcome outcome = cb_1_clicked(w, backup_step(w, run.backup_path, backup));
    return exit_status_of(outcome, backup);
}

int connect_and_upgrade(const RunOptions& options, const std::string& backup_path, RunReport& report,
                        SignalStop& stop) {
    const Settings& settings = *options.settings.settings;
    OdbcSession connected(odbc_driver_name(settings));
    const SignalStop::Target target(stop, [&connected](const std::string& reason) { connected.cancel(reason); });
    const std::filesystem::path runpath = run_directory_argument(options.run_dir);
    ReportRecorder recorder(report, runpath / "db.dat", shipped_catalogue());
    ReportingSession sqlca(connected, recorder, /*sends_changes=*/true);
    // On a terminal, unless switched off: standard output stays as it is either way.
    std::optional<ProgressLine> progress;
    if (!options.no_progress && ProgressLine::terminal_available()) progress.emplace(std::cerr);
    ConsoleServices ops(std::cout, progress ? &*progress : nullptr);
    ConsoleView console(ops, std::cout);
    ReportingView view(console, recorder);
    w_db_upgrade w(sqlca, view, settings);
    w.is_runpath = runpath;
    cbx_proc_toggled(w, /*checked=*/!options.no_procs);

    int exit_status =
        ue_postopen(w) ? upgrade(w, {connected, recorder, backup_path}, options.dry_run) : kExitNoConnection;
    if (options.verify) exit_status = verify_after_run(w, recorder, !options.no_procs, exit_status);
    // What the run left, for the report: one more read-only query, only when
    // asked for; a run that stopped leaves it unread.
    if (!options.report_file.empty() && report.marker_before && !sqlca.connection_lost)
        report.marker_after = query_version_marker(sqlca);
    sqlca.disconnect();
    return exit_status;
}

std::string now() { return iso8601_local(std::chrono::system_clock::now()); }

// A report that was asked for and could not be written leaves the run
// without its record: a run that went through then says so with status 1;
// any other status says already that someone must look.
int write_asked_report(const RunOptions& options, RunReport& report) {
    std::string error;
    if (write_report(path_argument(options.report_file), report, &error)) return report.exit_status;
    const std::string failure = "cannot write the report to " + argument_for_terminal(options.report_file) + ": " + error;
    if (report.exit_status != kExitDone) {
        std::cerr << "dbupgrade: run: " << failure << '\n';
        return report.exit_status;
    }
    report.reason = failure;
    return kExitUsage;
}

}  // namespace

int run_command(const Arguments& args) {
    RunOptions options;
    int exit_status = kExitDone;
    if (!parse_run_options(args, options, exit_status)) return exit_status;
    if (const std::string problem = report_file_problem(options); !problem.empty())
        return ended_with_reason("run", kExitUsage, problem);
    SignalStop stop;

    RunReport report;
    report.tool_version = DBUP_VERSION;
    report.dry_run = options.dry_run;
    report.started = now();
    std::string backup_path;
    report.problem = option_problem(options, backup_path);
    exit_status = report.problem.empty() ? connect_and_upgrade(options, backup_path, report, stop) : kExitUsage;
    report.ended = now();
    // The status the process ends with, so the output is settled before the report.
    exit_status = status_after(stop, exit_status);
    report.exit_status = status_with_output_checked(exit_status);
    report.reason = report.exit_status == exit_status ? run_reason(report) : "cannot write standard output";
    if (options.report_file.empty()) return ended_with_reason("run", report.exit_status, report.reason);
    return ended_with_reason("run", write_asked_report(options, report), report.reason);
}
