/*
 * Wraps every View call in cross(), which runs it on the user-interface thread and waits for it.
 * The lambdas capture the arguments by reference; they stay valid because the worker waits until
 * each call has run.
 */
#include "window/crossing_view.h"

void CrossingView::message_box(const std::string& title, const std::string& text) {
    cross([&] { ops_.message_box(title, text); });
}

void CrossingView::beep(int times) {
    cross([&] { ops_.beep(times); });
}

void CrossingView::unit_started(UnitKind kind, int number, int total, const std::string& text) {
    cross([&] { show_unit(kind, number, total, text); });
}

void CrossingView::line_inserted(const ListBox& list, int position, const std::string& text) {
    cross([&] { show_line(list, position, text); });
}

void CrossingView::list_reset(const ListBox& list) {
    cross([&] { show_list(list); });
}

void CrossingView::controls_changed(const Controls& controls) {
    cross([&] { show_controls(controls); });
}

// busy_depth_ changes only inside cross, so only the user-interface thread touches it.
// busy_pointer_shown is true while pushes outnumber restores.
void CrossingView::push_busy_pointer() {
    cross([&] {
        ++busy_depth_;
        push_busy_pointer_of(ops_);
    });
}

void CrossingView::restore_pointer() {
    cross([&] {
        --busy_depth_;
        restore_pointer_of(ops_);
    });
}
