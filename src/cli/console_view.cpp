#include "cli/console_view.h"

#include "cli/console_services.h"

#include <ostream>

void ConsoleView::line_inserted(const ListBox& list, int, const std::string& text) {
    if (list.name() == "lb_2") out_ << for_terminal(text) << std::endl;
}
