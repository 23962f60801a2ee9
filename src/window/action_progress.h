#pragma once

#include "runtime/unit_count.h"
#include "window/action_end.h"

#include <chrono>
#include <string>

// What the status line and the bar show of an action, the same in every
// front end. While it runs: the current unit's text, followed by the seconds
// it has taken once it has taken one; the bar counts the units, busy
// (maximum 0) until the first counted one starts. Once it has ended: how it
// ended (action_end.h). Each front end redraws from it on a unit's start,
// once a second and at the end.
class ActionProgress {
public:
    using Clock = std::chrono::steady_clock;

    // A new action: the bar busy, the line empty, no failure shown.
    void action_started();
    void unit_started(UnitKind kind, int number, int total, std::string text, Clock::time_point now = Clock::now());
    // The line says `end`. The bar is empty when the action counted no units
    // (the connection on open, a lock held elsewhere: no work started), full
    // after a success, and where the action stopped after a failure.
    void action_ended(const ActionEnd& end);
    // The operator asked to close the window while the action runs: for a
    // few seconds the line says that the action must end first.
    void close_refused(Clock::time_point now = Clock::now());

    // ANSI (GBK) text of the line.
    std::string status_line(Clock::time_point now = Clock::now()) const;
    // Whether the action ended in a failure: the line in red, the bar in its error state.
    bool failed() const { return failed_; }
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
    bool ended_ = false;
    bool failed_ = false;
    Clock::time_point notice_until_{};
};
