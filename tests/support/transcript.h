#pragma once

#include <mutex>
#include <string>
#include <vector>

// One ordered record of what the doubles saw: statements, commits, auto-commit
// switches, messages, beeps and pointer changes. Lines are UTF-8 so that an
// expected transcript reads as the texts the operator would see. A window's
// worker thread adds to it while the test reads it, so both are guarded.
class Transcript {
public:
    void add(std::string line) {
        const std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    std::vector<std::string> lines() const {
        const std::lock_guard lock(mutex_);
        return lines_;
    }
    void clear() {
        const std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};
