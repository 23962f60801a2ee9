#pragma once

#include <ostream>
#include <string_view>

// The last line a command writes to standard error when it ends with a
// non-zero status: `dbupgrade: COMMAND: REASON (exit N)`. A script or a
// playbook that keeps only standard error still learns why. `ansi_reason` is
// ANSI (GBK) text that may carry a server's words; it is shown on one line and
// escaped as standard output is, so that it cannot forge or hide a line.
void write_exit_reason(std::ostream& err, std::string_view command, std::string_view ansi_reason, int exit_status);

// The same line for a reason held as UTF-8 (utf8_line_for_terminal).
void write_utf8_exit_reason(std::ostream& err, std::string_view command, std::string_view utf8_reason,
                            int exit_status);
