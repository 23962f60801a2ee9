// The stop of run, verify and backup in the test's own process: a signal
// reaches the cancel of the session on the watcher's thread and decides the
// exit status. (tests/wire/run_signal_test.cpp stops the real command.)

#include "cli/signal_stop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct SignalCase {
    const char* label;
    int signal;
    int exit_status;
};

void PrintTo(const SignalCase& row, std::ostream* out) { *out << row.label; }

class SignalStopTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalStopTest, TheSignalCancelsThroughTheTargetAndSetsTheStatus) {
    SignalStop stop;
    std::promise<std::string> cancelled;
    const SignalStop::Target target(stop, [&cancelled](const std::string& reason) { cancelled.set_value(reason); });
    ASSERT_EQ(stop.exit_status(), std::nullopt);

    std::raise(GetParam().signal);

    std::future<std::string> reason = cancelled.get_future();
    ASSERT_EQ(reason.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(reason.get(), std::string("dbupgrade was stopped by ") + GetParam().label);
    EXPECT_EQ(stop.exit_status(), GetParam().exit_status);
    EXPECT_EQ(status_after(stop, 5), GetParam().exit_status);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalStopTest,
                         ::testing::Values(SignalCase{"SIGINT", SIGINT, 130}, SignalCase{"SIGTERM", SIGTERM, 143},
                                           SignalCase{"SIGHUP", SIGHUP, 129}),
                         [](const auto& row) { return std::string(row.param.label); });

// A signal during the login, before the session can be cancelled, still
// cancels it once it can be.
TEST(SignalStop, ATargetSetAfterTheSignalIsCancelledAtOnce) {
    SignalStop stop;
    std::raise(SIGTERM);
    for (int i = 0; i < 500 && !stop.exit_status(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(stop.exit_status(), 143);

    std::string reason;
    const SignalStop::Target target(stop, [&reason](const std::string& text) { reason = text; });

    EXPECT_EQ(reason, "dbupgrade was stopped by SIGTERM");
}

TEST(SignalStop, WithoutASignalTheCommandKeepsItsStatus) {
    const SignalStop stop;
    EXPECT_EQ(status_after(stop, 4), 4);
}

}  // namespace
