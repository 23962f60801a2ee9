#pragma once

#include "cli/console_services.h"
#include "cli/console_view.h"
#include "cli/signal_stop.h"
#include "report/report_recorder.h"
#include "report/reporting_session.h"
#include "report/reporting_view.h"
#include "report/run_report.h"
#include "runtime/odbc_session.h"
#include "window/w_db_upgrade.h"

class Settings;

// The window of `verify` or `backup` over the real session and the console,
// recorded as a run records it (without a report file) so that a status that
// is not 0 can say why; a signal cancels the statement that runs.
class RecordedCommand {
public:
    explicit RecordedCommand(const Settings& settings);
    RecordedCommand(const RecordedCommand&) = delete;
    RecordedCommand& operator=(const RecordedCommand&) = delete;

    w_db_upgrade& window() { return w_; }
    ReportRecorder& recorder() { return recorder_; }
    RunReport& report() { return report_; }

    // Disconnects, then ends `command` with `exit_status` (or the status of
    // the signal that stopped it) and, when that is not 0, its reason line.
    int end(const char* command, int exit_status);

private:
    // In this order: each part is built from those before it.
    SignalStop stop_;
    OdbcSession connected_;
    SignalStop::Target target_;
    RunReport report_;
    ReportRecorder recorder_;
    ReportingSession sqlca_;
    ConsoleServices ops_;
    ConsoleView console_;
    ReportingView view_;
    w_db_upgrade w_;
};
