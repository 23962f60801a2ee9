#pragma once

#include "window/click_actions.h"

class w_db_upgrade;

// Runs the window's actions one at a time, synchronously, on the thread of
// the window. An action runs for minutes and its message boxes read messages
// meanwhile, so a second click can arrive during the first: it is ignored.
// While an action runs the window must not close either: the action still
// works on the session and the lists, and its later messages would appear
// without a window.
class ActionRunner {
public:
    bool running() const { return running_; }
    // Runs `action` on `w`, unless it is empty or an action is running.
    void run(w_db_upgrade& w, const WindowAction& action);

private:
    bool running_ = false;
};
