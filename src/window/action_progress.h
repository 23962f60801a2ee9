#pragma once

#include "runtime/unit_count.h"

#include <chrono>
#include <string>

// What the status line and the bar show of a running action, the same in
// every front end: the current unit's text, followed by the seconds it has
// taken once it has taken one; the bar counts the units, busy (maximum 0)
// until the first counted one starts. Each front end redraws from it on a
// unit's start and once a second.
class ActionProgress {
public:
    using Clock = std::chrono::steady_clock;

    // A new action: the bar busy, the line empty.
    void action_started();
    void unit_started(UnitKind kind, int number, int total, std::string text, Clock::time_point now = Clock::now());
    // The bar at its end, the line empty.
    void action_ended();

    // ANSI (GBK) text: the unit's text, then its seconds once it has taken one.
    std::string status_line(Clock::time_point now = Clock::now()) const;
    // The parts of the line: the unit's text (empty: none), the whole seconds it has taken.
    const std::string& unit_text() const { return text_; }
    long long seconds(Clock::time_point now = Clock::now()) const;
    // The unit's number across the run and the run's total; total 0 while busy.
    int number() const { return number_; }
    int total() const { return total_; }

private:
    std::string text_;
    Clock::time_point unit_start_{};
    int number_ = 0;
    int total_ = 0;
};
