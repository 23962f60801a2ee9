/*
 * Derives the one reason text for a report's exit status. run_reason switches on the status and
 * hands each kind of failure to a helper. The helper searches the recorded failures, entries,
 * scripts, messages or checks for the first or last evidence. When it finds none, it falls back to
 * status_meaning's short text. Status 0 yields an empty text, and statuses above 128 are read as
 * signals.
 */
#include "report/run_reason.h"

#include "report/exit_status.h"
#include "report/store_summary.h"

#include <algorithm>

namespace {

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The first failed statement that `wanted` picks, if any.
template <typename Predicate>
const FailedStatement* first_failure(const RunReport& report, Predicate wanted) {
    // Failures are searched in recorded order, so the earliest match wins.
    const auto it = std::find_if(report.failures.begin(), report.failures.end(), wanted);
    return it == report.failures.end() ? nullptr : &*it;
}

std::string connection_reason(const RunReport& report) {
    std::string reason = "cannot connect to server " + quoted(report.server) + ", database " + quoted(report.database);
    const FailedStatement* failed = first_failure(
        report, [](const FailedStatement& f) { return f.statement.kind == StatementRecord::Kind::connect; });
    // Without a recorded connect failure, only server and database are named, as in "cannot
    // connect to server 'a', database 'b'".
    return failed ? reason + ": " + failed->statement.error : reason;
}

std::string entry_reason(const EntryRecord& entry) {
    switch (entry.outcome) {
        case EntryRecord::Outcome::rejected: return "package entry " + entry.name + " refused: " + entry.error;
        case EntryRecord::Outcome::failed: return "package entry " + entry.name + " failed: " + entry.error;
        case EntryRecord::Outcome::not_sent: return "package entry " + entry.name + " not sent";
        // An installed entry gives an empty reason.
        case EntryRecord::Outcome::installed: break;
    }
    return {};
}

std::string procedures_reason(const RunReport& report) {
    // Only the first entry decides, whatever its outcome; scripts are looked at only when no entry
    // was handled.
    if (!report.entries.empty()) return entry_reason(report.entries.front());
    // The return inside both loops ends the search at the first failed batch of the first script
    // that has one, e.g. "script x batch 3 failed: " followed by the error.
    for (const ScriptRecord& script : report.scripts)
        for (const FailedBatch& failed : script.failed_batches)
            return "script " + script.name +
                   (failed.batch ? " batch " + std::to_string(*failed.batch) + " failed: " : " failed: ") +
                   failed.error;
    // No entry was handled (the package could not be read): the installer's message says why.
    if (!report.messages.empty())
        return std::string(status_meaning(kExitProcsFailed)) + ": " + report.messages.back().text;
    return status_meaning(kExitProcsFailed);
}

std::string database_failure_reason(const RunReport& report) {
    // A lost connection anywhere in the failures takes precedence over every other failure.
    if (const FailedStatement* lost =
            first_failure(report, [](const FailedStatement& f) { return f.statement.connection_lost; }))
        return "the connection was lost: " + lost->statement.error;
    // Otherwise the last recorded failure is used, not the first.
    if (!report.failures.empty()) return "stopped by a database failure: " + report.failures.back().statement.error;
    return status_meaning(kExitDatabaseFailure);
}

std::string backup_reason(const RunReport& report) {
    const FailedStatement* failed = first_failure(report, [](const FailedStatement& f) {
        // Picks the first exec statement that failed in Phase::other.
        return f.phase == Phase::other && f.statement.kind == StatementRecord::Kind::exec;
    });
    return failed ? "the backup failed: " + failed->statement.error : status_meaning(kExitBackupFailed);
}

std::string missing_reason(const RunReport& report) {
    if (!report.checks) return status_meaning(kExitIncomplete);
    const auto missing = std::find_if(report.checks->begin(), report.checks->end(),
                                      [](const CheckRecord& c) { return c.verdict == CheckRecord::Verdict::missing; });
    if (missing == report.checks->end()) return status_meaning(kExitIncomplete);
    // With 3 missing checks whose first expects T made by S, the text reads "3 missing, the first:
    // T (made by S)"; the count comes from report.counts, not from this search.
    std::string reason = std::to_string(report.counts.checks.missing) + " missing, the first: " + missing->expected;
    return missing->made_by.empty() ? reason : reason + " (made by " + missing->made_by + ")";
}

std::string signal_reason(int exit_status) {
    // A process ended by signal n exits with 128 + n, so status 130 lands on case 2, SIGINT.
    switch (exit_status - 128) {
        case 1: return "stopped by SIGHUP (the session that started it ended)";
        case 2: return "stopped by SIGINT (Ctrl+C)";
        case 15: return "stopped by SIGTERM";
        default: return "stopped by signal " + std::to_string(exit_status - 128);
    }
}

}  // namespace

std::string run_reason(const RunReport& report) {
    switch (report.exit_status) {
        case kExitDone: return {};
        case kExitUsage: return report.problem.empty() ? status_meaning(kExitUsage) : report.problem;
        case kExitNoConnection: return connection_reason(report);
        case kExitInterrupted:
            // A marker that was not read shows as ''.
            return "the version marker " + quoted(report.marker_before.value_or("")) +
                   " names no step of this release: it was reset, run again";
        case kExitProcsFailed: return procedures_reason(report);
        case kExitDatabaseFailure: return database_failure_reason(report);
        case kExitLockHeld: return status_meaning(kExitLockHeld);
        case kExitBackupFailed: return backup_reason(report);
        case kExitIncomplete: return missing_reason(report);
        default:
            // Any other status above 128 is read as a signal; unlisted statuses up to 128 get
            // status_meaning's text.
            return report.exit_status > 128 ? signal_reason(report.exit_status) : status_meaning(report.exit_status);
    }
}
