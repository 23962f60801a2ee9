#pragma once

class ReportRecorder;
class w_db_upgrade;

// `dbupgrade run --verify`, once the click has run: checks, on the run's own
// session, what the run was meant to leave (the package's procedures only
// when it installed them), prints the result and records it in the report.
// A run that stopped (any status but 0, 3 and 4) is not verified. Returns
// the run's status `run_status`, or when that is 0, the status of the
// verification (8 when something is missing).
int verify_after_run(w_db_upgrade& w, ReportRecorder& recorder, bool procedures_installed, int run_status);
