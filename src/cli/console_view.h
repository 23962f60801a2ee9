#pragma once

#include "window/view.h"

#include <iosfwd>

// The view of `dbupgrade run`: message boxes go to the operator services
// given (one line each), and every line inserted into the progress list lb_2
// becomes one line on `out`. The scratch list and the control states have
// nothing to show on a terminal.
class ConsoleView : public ForwardingView {
public:
    ConsoleView(OperatorServices& ops, std::ostream& out) : ForwardingView(ops), out_(out) {}

    void line_inserted(const ListBox& list, int position, const std::string& text) override;
    void list_reset(const ListBox&) override {}
    void controls_changed(const Controls&) override {}

private:
    std::ostream& out_;
};
