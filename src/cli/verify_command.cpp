/*
 * Runs the verify command: it parses the options, checks the settings and run directory, opens the
 * database through a recorded command window, plans the checks from the procedures in db.dat, and
 * refuses to verify at all when a file of the plan cannot be read. Otherwise it verifies under the
 * recorder, prints the findings and returns their status through the command's end.
 */
#include "cli/command_arguments.h"
#include "cli/command_settings.h"
#include "cli/commands.h"
#include "cli/command_reason.h"
#include "cli/console_services.h"
#include "cli/recorded_command.h"
#include "cli/verification_output.h"
#include "procpack/script_dir_rebuild.h"
#include "report/report_recorder.h"
#include "runtime/codepage.h"
#include "upgrade/database_verification.h"
#include "upgrade/verification_plan.h"
#include "window/w_db_upgrade.h"
#include "window/window_open.h"

#include <filesystem>
#include <iostream>
#include <string>

namespace {

constexpr std::string_view kSynopsis =
    "verify [--settings FILE | --server SERVER --database DB [--path DIR] [--odbc-driver NAME]] [--run-dir DIR]\n"
    "  checks that the database holds what the upgrade and the procedures of DIR/db.dat are meant to give it";

// A file that cannot be read would leave its objects unchecked, and a verification
// that passes over them would say more than it knows.
int refuse_unreadable(const std::vector<std::string>& problems, RunReport& report) {
    for (const std::string& problem : problems) std::cerr << "dbupgrade: verify: " << for_terminal(problem) << '\n';
    report.problem = from_ansi(problems.front());
    return kExitUsage;
}

int verify_connected(w_db_upgrade& w, ReportRecorder& recorder, RunReport& report) {
    const VerificationPlan plan =
        plan_verification(w.catalogue, script_directory(w.settings), w.is_runpath / "db.dat", w.sqlca.dbms);
    // Past this return the plan has no problems, so the printer and the recorder below get an
    // empty problem list.
    if (!plan.problems.empty()) return refuse_unreadable(plan.problems, report);
    // The recorder is told before the database is asked, and given the results only after they are
    // printed.
    recorder.verifying();
    const DatabaseVerification verification = verify_database(w.sqlca, plan.checks);
    print_verification(plan, verification, w.view, std::cout);
    recorder.checked(plan.problems, plan.checks, verification.schema);
    return verification_exit_status(verification);
}

}  // namespace

int verify_command(const Arguments& args) {
    ParsedArguments parsed;
    int exit_status = kExitDone;
    if (!parse_arguments(args, kSynopsis, 0, {"--settings", "--server", "--database", "--path", "--odbc-driver", "--run-dir"},
                         parsed, exit_status))
        return exit_status;
    const CommandSettings chosen = command_settings(parsed);
    const std::string run_dir = parsed.option("--run-dir", {});
    // The settings problem is checked before the run-directory problem, so it is the one reported
    // when both fail.
    for (const std::string& problem : {chosen.problem, run_directory_problem(run_dir)})
        if (!problem.empty()) return ended_with_reason("verify", kExitUsage, problem);

    // Reached only when chosen.problem is empty, which is when the settings are dereferenced here.
    RecordedCommand command(*chosen.settings);
    w_db_upgrade& w = command.window();
    w.is_runpath = run_directory_argument(run_dir);
    // When the connection cannot be opened, nothing is planned or checked and the no-connection
    // status is recorded.
    exit_status = ue_postopen(w) ? verify_connected(w, command.recorder(), command.report()) : kExitNoConnection;
    return command.end("verify", exit_status);
}
