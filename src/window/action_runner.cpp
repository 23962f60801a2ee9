#include "window/action_runner.h"

namespace {

// Stays set for the lifetime of the guard, also when the action throws.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
};

}  // namespace

void ActionRunner::run(w_db_upgrade& w, const WindowAction& action) {
    if (!action || running_) return;
    const FlagGuard guard(running_);
    action(w);
}
