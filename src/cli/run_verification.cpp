#include "cli/run_verification.h"

#include "cli/commands.h"
#include "report/report_recorder.h"
#include "cli/verification_output.h"
#include "procpack/script_dir_rebuild.h"
#include "upgrade/database_verification.h"
#include "upgrade/verification_plan.h"
#include "window/w_db_upgrade.h"

#include <filesystem>
#include <iostream>

int verify_after_run(w_db_upgrade& w, ReportRecorder& recorder, bool procedures_installed, int run_status) {
    const bool ran_through = run_status == kExitDone || run_status == kExitInterrupted || run_status == kExitProcsFailed;
    if (!ran_through) return run_status;
    // A file that cannot be read is named, not refused: the run read the same
    // files and its own status says what became of them.
    const std::filesystem::path package = procedures_installed ? w.is_runpath / "db.dat" : std::filesystem::path();
    const VerificationPlan plan = plan_verification(w.catalogue, script_directory(w.settings), package, w.sqlca.dbms);
    const DatabaseVerification verification = verify_database(w.sqlca, plan.checks);
    print_verification(plan, verification, w.view, std::cout);
    recorder.checked(plan.problems, plan.checks, verification.schema);
    return run_status == kExitDone ? verification_exit_status(verification) : run_status;
}
