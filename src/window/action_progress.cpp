#include "window/action_progress.h"

#include "runtime/unit_texts.h"
#include "window/window_texts.h"

namespace {

// Long enough to be read; a unit may start every few milliseconds and would
// otherwise replace the notice at once.
constexpr auto kNoticeTime = std::chrono::seconds(4);

}  // namespace

void ActionProgress::action_started() {
    text_.clear();
    number_ = 0;
    total_ = 0;
    ended_ = false;
    failed_ = false;
    notice_until_ = {};
}

void ActionProgress::unit_started(UnitKind kind, int number, int total, std::string text, Clock::time_point now) {
    text_ = std::move(text);
    unit_start_ = now;
    // A connection is not counted: the bar stays as it is.
    if (kind == UnitKind::connect) return;
    number_ = number;
    total_ = total;
}

void ActionProgress::action_ended(const ActionEnd& end) {
    text_ = end.text;
    ended_ = true;
    failed_ = end.failed;
    notice_until_ = {};
    if (total_ == 0) {
        total_ = 1;
        number_ = 0;
    } else if (!failed_) {
        number_ = total_;
    }
}

void ActionProgress::close_refused(Clock::time_point now) {
    if (!ended_) notice_until_ = now + kNoticeTime;
}

long long ActionProgress::seconds(Clock::time_point now) const {
    return std::chrono::duration_cast<std::chrono::seconds>(now - unit_start_).count();
}

std::string ActionProgress::status_line(Clock::time_point now) const {
    if (now < notice_until_) return window_texts().close_refused;
    if (ended_ || text_.empty()) return text_;
    const long long taken = seconds(now);
    return taken >= 1 ? text_ + elapsed_text(taken) : text_;
}
