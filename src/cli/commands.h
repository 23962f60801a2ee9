#pragma once

#include "report/exit_status.h"

#include <string>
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
