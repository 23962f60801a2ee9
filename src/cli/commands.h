#pragma once

#include "report/exit_status.h"

#include <string>
#include <string_view>
#include <vector>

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
