/*
 * Tests ActionRunner with the test's own thread standing in for the user-interface thread. The
 * runner gets a crossing function that queues each call in CallQueue and blocks the worker until
 * the test pumps the queue. Gate holds an action in the middle of its run, so a second start can
 * be tried while the first is still running. Each test pumps until running() turns false, which
 * happens only after the end has crossed back.
 */
#include "window/action_runner.h"

#include "map_settings.h"
#include "recording_view.h"
#include "scripted_session.h"
#include "window/w_db_upgrade.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The test's thread as a user-interface thread: a crossed call waits in the
// queue until the test runs it.
class CallQueue {
public:
    // Blocks the calling worker until the pumping thread has run the call. The queued lambda
    // refers to done and call on this frame, and cross returns only after done is set, so the
    // frame outlives the lambda.
    void cross(const std::function<void()>& call) {
        std::unique_lock lock(mutex_);
        bool done = false;
        calls_.push_back([&] {
            call();
            done = true;
        });
        changed_.notify_all();
        // The wait releases the mutex so that pump can take it. Pump runs the call while holding
        // the mutex, and its notify_all afterwards wakes this wait.
        changed_.wait(lock, [&] { return done; });
    }

    // Runs crossed calls until `until` holds, for at most five seconds.
    bool pump(const std::function<bool()>& until) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        std::unique_lock lock(mutex_);
        while (!until()) {
            // Returns false when five seconds pass with nothing queued, so a runner that never
            // crosses back makes the test fail instead of hanging.
            if (!changed_.wait_until(lock, end, [&] { return !calls_.empty(); })) return false;
            const std::function<void()> call = std::move(calls_.front());
            calls_.pop_front();
            call();
            changed_.notify_all();
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> calls_;
};

// Held by an action until the test lets it go.
class Gate {
public:
    void wait() {
        std::unique_lock lock(mutex_);
        // The wait gives up after five seconds even without release, so a test that fails before
        // releasing cannot hold the worker forever.
        open_.wait_for(lock, 5s, [this] { return opened_; });
    }
    void release() {
        const std::lock_guard lock(mutex_);
        opened_ = true;
        open_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable open_;
    bool opened_ = false;
};

struct ActionRunnerFixture : ::testing::Test {
    Transcript transcript;
    ScriptedSession sqlca{transcript};
    RecordingView view{transcript};
    MapSettings settings;
    w_db_upgrade w{sqlca, view, settings};
    CallQueue ui;
    // Every call the runner hands to the calling thread goes through ui.cross, so it runs only
    // while the test is pumping.
    ActionRunner runner{[this](const std::function<void()>& call) { ui.cross(call); }};
};

TEST_F(ActionRunnerFixture, RunsTheActionOnAWorkerAndHandsItsEndToTheCallingThread) {
    std::thread::id action_thread;
    std::thread::id end_thread;
    bool running_at_end = true;
    ActionEnd end_seen;
    const auto action = [&](w_db_upgrade&) {
        action_thread = std::this_thread::get_id();
        return ActionEnd{"done", /*failed=*/true};
    };
    ASSERT_TRUE(runner.start(w, action, [&](const ActionEnd& end) {
        end_thread = std::this_thread::get_id();
        // Records that running() is already false by the time the end callback runs.
        running_at_end = runner.running();
        end_seen = end;
    }));
    EXPECT_TRUE(runner.running());
    ASSERT_TRUE(ui.pump([&] { return !runner.running(); }));
    EXPECT_NE(action_thread, std::this_thread::get_id());
    EXPECT_EQ(end_thread, std::this_thread::get_id());
    EXPECT_FALSE(running_at_end);
    EXPECT_EQ(end_seen.text, "done");
    EXPECT_TRUE(end_seen.failed);
}

// A click while the first action still runs, then one after it.
TEST_F(ActionRunnerFixture, ActionArrivingDuringAnotherIsIgnored) {
    Gate gate;
    int second_runs = 0;
    const WindowAction second = [&](w_db_upgrade&) {
        ++second_runs;
        return ActionEnd{};
    };
    ASSERT_TRUE(runner.start(w, [&](w_db_upgrade&) {
        gate.wait();
        return ActionEnd{};
    }));
    // The start that arrives while the gate holds the first action returns false. The action is
    // dropped rather than queued: second_runs is still 0 once the first action has ended.
    EXPECT_FALSE(runner.start(w, second));
    gate.release();
    ASSERT_TRUE(ui.pump([&] { return !runner.running(); }));
    EXPECT_EQ(second_runs, 0);
    ASSERT_TRUE(runner.start(w, second));
    ASSERT_TRUE(ui.pump([&] { return !runner.running(); }));
    EXPECT_EQ(second_runs, 1);
}

}  // namespace
