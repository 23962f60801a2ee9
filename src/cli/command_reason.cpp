#include "cli/command_reason.h"

#include "cli/exit_reason.h"
#include "runtime/codepage.h"

#include <iostream>

int ended_with_reason(const char* command, int exit_status, const std::string& utf8_reason) {
    if (exit_status != 0) write_exit_reason(std::cerr, command, to_ansi(utf8_reason), exit_status);
    return exit_status;
}
