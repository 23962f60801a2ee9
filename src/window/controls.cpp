/*
 * Maps six control-table names to pointers to their ControlState members, so that a front end can
 * read each control's state by name.
 */
#include "window/controls.h"

namespace {

constexpr FollowedControl kFollowedControls[] = {
    {"cb_1", &Controls::cb_1},     {"cb_2", &Controls::cb_2},         {"cb_get", &Controls::cb_get},
    {"cb_put", &Controls::cb_put}, {"cbx_proc", &Controls::cbx_proc}, {"lb_1", &Controls::lb_1},
};

}  // namespace

std::span<const FollowedControl> followed_controls() { return kFollowedControls; }
