/*
 * Starts one action at a time on a worker std::thread. running_ is set on the user-interface
 * thread at start and cleared through cross_, so it changes only there.
 */
#include "window/action_runner.h"

#include <exception>

ActionRunner::~ActionRunner() {
    if (worker_.joinable()) worker_.join();
}

bool ActionRunner::start(w_db_upgrade& w, const WindowAction& action, std::function<void(const ActionEnd&)> ended) {
    if (!action || running_) return false;
    // The last worker has told its end already; at most its return is left.
    if (worker_.joinable()) worker_.join();
    running_ = true;
    worker_ = std::thread([this, &w, action, ended = std::move(ended)] {
        std::exception_ptr fault;
        ActionEnd end;
        try {
            end = action(w);
        } catch (...) {
            fault = std::current_exception();
        }
        // cross_ returns once ended has run; a caught exception is rethrown only after that,
        // leaving the thread function and calling std::terminate.
        cross_([&] {
            running_ = false;
            if (ended) ended(end);
        });
        if (fault) std::rethrow_exception(fault);
    });
    return true;
}
