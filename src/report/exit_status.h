#pragma once

// Exit statuses of `dbupgrade`. A run that stops exits with its status (2,
// 5, 6, 7, and 128 + the signal that stopped it: signal_stop.h); otherwise 3
// goes before 4 before 8. Scripts rely on the numbers:
// keep them.
enum ExitStatus : int {
    kExitDone = 0,
    kExitUsage = 1,            // bad usage, a missing or unreadable settings file, a failed check/prepare/pack/unpack
    kExitNoConnection = 2,     // could not connect
    kExitInterrupted = 3,      // upgrade interrupted: unrecognised marker (reset)
    kExitProcsFailed = 4,      // procedures or triggers not all rebuilt
    kExitDatabaseFailure = 5,  // stopped by a database failure: marker unreadable, connection lost
    kExitLockHeld = 6,         // another upgrade holds the lock; nothing changed
    kExitBackupFailed = 7,     // the backup failed; nothing changed
    kExitIncomplete = 8,       // verify found an object missing
    kExitNotAllDone = 9,       // summary: some stores are not done
};
