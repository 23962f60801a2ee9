#pragma once

#include <string>

// Ends `command` (run, verify, backup) with `exit_status`: when it is not 0,
// its last line on standard error is `utf8_reason` (exit_reason.h).
int ended_with_reason(const char* command, int exit_status, const std::string& utf8_reason);
