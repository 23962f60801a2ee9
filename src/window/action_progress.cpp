#include "window/action_progress.h"

#include "runtime/unit_texts.h"

void ActionProgress::action_started() {
    text_.clear();
    number_ = 0;
    total_ = 0;
}

void ActionProgress::unit_started(UnitKind kind, int number, int total, std::string text, Clock::time_point now) {
    text_ = std::move(text);
    unit_start_ = now;
    // A connection is not counted: the bar stays as it is.
    if (kind == UnitKind::connect) return;
    number_ = number;
    total_ = total;
}

void ActionProgress::action_ended() {
    text_.clear();
    // An action that counted nothing (a connection, a lock held elsewhere)
    // ends on a full bar all the same.
    if (total_ == 0) total_ = 1;
    number_ = total_;
}

long long ActionProgress::seconds(Clock::time_point now) const {
    return std::chrono::duration_cast<std::chrono::seconds>(now - unit_start_).count();
}

std::string ActionProgress::status_line(Clock::time_point now) const {
    if (text_.empty()) return {};
    const long long taken = seconds(now);
    return taken >= 1 ? text_ + elapsed_text(taken) : text_;
}
