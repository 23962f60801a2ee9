#pragma once

#include "window/view.h"

#include <functional>

// The view of a front end that runs its actions on a worker thread
// (action_runner.h). Every call of the logic crosses to the user-interface
// thread through cross(), which returns only once the call has run there.
// One way for every call keeps them in their order; a message box holds the
// worker until the operator has closed it, as it held the one thread before;
// and only the user-interface thread ever touches the screen. While a call
// runs there the worker waits, so the call may read what the logic passed by
// reference (a list, the control states).
class CrossingView : public View {
public:
    // Message boxes, beeps and the busy pointer go to `ops` on the
    // user-interface thread.
    explicit CrossingView(OperatorServices& ops) : ops_(ops) {}

    void message_box(const std::string& title, const std::string& text) final;
    void beep(int times) final;
    void unit_started(UnitKind kind, int number, int total, const std::string& text) final;
    void line_inserted(const ListBox& list, int position, const std::string& text) final;
    void list_reset(const ListBox& list) final;
    void controls_changed(const Controls& controls) final;

    // Runs `call` on the user-interface thread and returns once it has run
    // there; on that thread itself, runs it at once.
    virtual void cross(const std::function<void()>& call) = 0;

protected:
    // What each call does on the user-interface thread.
    virtual void show_unit(UnitKind kind, int number, int total, const std::string& text) = 0;
    virtual void show_line(const ListBox& list, int position, const std::string& text) = 0;
    virtual void show_list(const ListBox& list) = 0;
    virtual void show_controls(const Controls& controls) = 0;

    void push_busy_pointer() final;
    void restore_pointer() final;
    // Whether the logic asked for the busy pointer; user-interface thread.
    bool busy_pointer_shown() const { return busy_depth_ > 0; }

private:
    OperatorServices& ops_;
    int busy_depth_ = 0;
};
