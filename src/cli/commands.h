#pragma once

#include <string>
#include <vector>

// Exit statuses of `dbupgrade`.
enum ExitStatus : int {
    kExitDone = 0,
    kExitUsage = 1,         // bad usage, or a failed check/prepare
    kExitNoConnection = 2,
    kExitInterrupted = 3,   // upgrade interrupted: unrecognised marker
    kExitProcsFailed = 4,   // package missing or damaged, or a create failed
    kExitDatabaseFailure = 5,  // stopped by a lost connection
    kExitLockHeld = 6,      // another upgrade holds the lock; nothing changed
    kExitBackupFailed = 7,  // the backup failed; nothing changed
};

using Arguments = std::vector<std::string>;

// Each subcommand gets the arguments after its own name.
int run_command(const Arguments& args);
int backup_command(const Arguments& args);
int pack_command(const Arguments& args);
int list_command(const Arguments& args);
int unpack_command(const Arguments& args);
int prepare_command(const Arguments& args);
int check_command(const Arguments& args);

// Prints a usage error to standard error and returns kExitUsage.
int usage_error(const std::string& message);
