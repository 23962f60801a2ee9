#include "window/action_runner.h"

#include "map_settings.h"
#include "recording_view.h"
#include "scripted_session.h"
#include "window/w_db_upgrade.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct ActionRunnerFixture : ::testing::Test {
    Transcript transcript;
    ScriptedSession sqlca{transcript};
    RecordingView view{transcript};
    MapSettings settings;
    w_db_upgrade w{sqlca, view, settings};
    ActionRunner runner;
};

// A click that a message box of the running action lets through.
TEST_F(ActionRunnerFixture, ActionArrivingDuringAnotherIsIgnored) {
    int second_runs = 0;
    bool running_inside = false;
    runner.run(w, [&](w_db_upgrade& inner) {
        running_inside = runner.running();
        runner.run(inner, [&](w_db_upgrade&) { ++second_runs; });
    });
    EXPECT_TRUE(running_inside);
    EXPECT_EQ(second_runs, 0);
    EXPECT_FALSE(runner.running());
}

TEST_F(ActionRunnerFixture, ThrowingActionLeavesTheWindowFreeToClose) {
    EXPECT_THROW(runner.run(w, [](w_db_upgrade&) { throw std::logic_error("fault"); }), std::logic_error);
    EXPECT_FALSE(runner.running());
    int runs = 0;
    runner.run(w, [&](w_db_upgrade&) { ++runs; });
    EXPECT_EQ(runs, 1);
}

}  // namespace
