/*
 * Maps an exit status to what a support desk does about it and to its short meaning. 129, 130 and
 * 143 are 128 plus the numbers of SIGHUP, SIGINT and SIGTERM.
 */
#include "report/store_summary.h"

#include "report/exit_status.h"

StoreState store_state(int exit_status) {
    switch (exit_status) {
        case kExitDone: return StoreState::done;
        case kExitNoConnection:
        case kExitInterrupted:
        case kExitDatabaseFailure:
        case kExitLockHeld:
        // Only these statuses ask for a retry; any other, including statuses from other signals,
        // falls to attention.
        case 129:  // SIGHUP
        case 130:  // SIGINT
        case 143:  // SIGTERM
            return StoreState::retry;
        default: return StoreState::attention;
    }
}

const char* status_meaning(int exit_status) {
    switch (exit_status) {
        case kExitDone: return "done";
        case kExitUsage: return "bad usage or settings";
        case kExitNoConnection: return "could not connect";
        case kExitInterrupted: return "interrupted, run again";
        case kExitProcsFailed: return "procedures not all rebuilt";
        case kExitDatabaseFailure: return "stopped by a database failure";
        case kExitLockHeld: return "another upgrade holds the lock";
        case kExitBackupFailed: return "backup failed";
        case kExitIncomplete: return "database incomplete";
        case 129:
        case 130:
        case 143: return "stopped by a signal";
        // Every unlisted status shares this text, other signals included.
        default: return "unknown status";
    }
}
