#pragma once

#include <string>
#include <string_view>
#include <vector>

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

using Arguments = std::vector<std::string>;

// Each subcommand gets the arguments after its own name.
int run_command(const Arguments& args);
int backup_command(const Arguments& args);
int verify_command(const Arguments& args);
int pack_command(const Arguments& args);
int list_command(const Arguments& args);
int unpack_command(const Arguments& args);
int prepare_command(const Arguments& args);
int check_command(const Arguments& args);
int summary_command(const Arguments& args);

// Prints a usage error to standard error and returns kExitUsage.
int usage_error(const std::string& message);

// Ends `command` with `exit_status` (not 0): its reason line on standard
// error (exit_reason.h) as the last line of the command. `ansi_reason` is
// ANSI (GBK) text; arguments go in as reason_argument gives them.
int command_failed(std::string_view command, std::string_view ansi_reason, int exit_status);
