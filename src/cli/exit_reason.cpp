#include "cli/exit_reason.h"

#include "cli/terminal_text.h"

void write_exit_reason(std::ostream& err, std::string_view command, std::string_view ansi_reason, int exit_status) {
    err << "dbupgrade: " << command << ": " << line_for_terminal(ansi_reason) << " (exit " << exit_status << ")\n";
}
