#pragma once

#include <span>

struct ControlState {
    bool visible = true;
    bool enabled = true;
};

// The controls whose state the logic changes; each front end renders them.
struct Controls {
    ControlState cb_1, cb_2, cb_get, cb_put, cbx_proc, lb_1;
    bool cbx_proc_checked = true;
};

// A control whose state the logic keeps, by its name in the control table.
struct FollowedControl {
    const char* name;
    ControlState Controls::*state;
};

// Every control with a state in Controls, so that a front end can show them
// all by name without a list of its own.
std::span<const FollowedControl> followed_controls();
