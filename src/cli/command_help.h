#pragma once

#include <ostream>
#include <string_view>

// What `dbupgrade --help` ends with: every exit status and what a script
// should do about it.
std::string_view exit_status_table();

// The help of one subcommand, as `dbupgrade CMD --help` and `dbupgrade help
// CMD` print it: its synopsis, the values each option takes, where its
// settings come from (when it reads them) and its exit statuses. `synopsis`
// is the subcommand's own, beginning with its name.
void print_command_help(std::ostream& out, std::string_view synopsis);
