#pragma once

#include "window/click_actions.h"

#include <functional>
#include <thread>

class w_db_upgrade;

// Runs the window's actions one at a time on a worker thread, so that the
// window keeps painting and answering while one runs for minutes; the view
// carries each of its calls to the user-interface thread (crossing_view.h).
// A click that arrives while an action runs is ignored. The window must not
// close meanwhile either: the action still works on the session and the
// lists, and its later messages would appear without a window.
// All members but the worker's own calls belong to the user-interface thread.
class ActionRunner {
public:
    using Cross = std::function<void(const std::function<void()>&)>;

    // `cross` runs a call on the user-interface thread and returns once it
    // has run there (CrossingView::cross).
    explicit ActionRunner(Cross cross) : cross_(std::move(cross)) {}
    // Waits for the worker, which must have ended its action by then.
    ~ActionRunner();
    ActionRunner(const ActionRunner&) = delete;
    ActionRunner& operator=(const ActionRunner&) = delete;

    bool running() const { return running_; }

    // Starts `action` on `w` on the worker, unless it is empty or an action
    // runs; false then. Once the action has returned, `ended` runs on the
    // user-interface thread with what the action returned, running() false
    // already. An exception out
    // of the action is a programming error: it ends the program.
    bool start(w_db_upgrade& w, const WindowAction& action, std::function<void(const ActionEnd&)> ended = {});

private:
    Cross cross_;
    bool running_ = false;
    std::thread worker_;
};
