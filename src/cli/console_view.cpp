#include "cli/console_view.h"

#include "cli/console_services.h"
#include "cli/terminal_text.h"

#include <ostream>

void ConsoleView::line_inserted(const ListBox& list, int, const std::string& text) {
    // A failed batch's line carries the server's text, which may run over lines.
    if (list.name() == "lb_2") out_ << on_one_line(for_terminal(text)) << std::endl;
}
