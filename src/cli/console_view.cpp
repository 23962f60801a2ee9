#include "cli/console_view.h"

#include "cli/terminal_text.h"

#include <ostream>

void ConsoleView::line_inserted(const ListBox& list, int, const std::string& text) {
    // A failed batch's line carries the server's text, which may run over
    // lines or hold control characters.
    if (list.name() == "lb_2") out_ << line_for_terminal(text) << std::endl;
}
