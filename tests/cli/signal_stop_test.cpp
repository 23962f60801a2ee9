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

int status_once_stopped(const SignalStop& stop) {
    for (int i = 0; i < 500 && !stop.exit_status(); ++i) std::this_thread::sleep_for(10ms);
    return stop.exit_status().value_or(-1);
}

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
    ASSERT_EQ(status_once_stopped(stop), 143);

    std::string reason;
    const SignalStop::Target target(stop, [&reason](const std::string& text) { reason = text; });

    EXPECT_EQ(reason, "dbupgrade was stopped by SIGTERM");
}

// coreutils' timeout sends SIGTERM to the command and then to its process
// group: both arrive within microseconds, and the command must live on to
// write its report.
TEST(SignalStop, TheSameSignalAgainWithinTheGraceChangesNothing) {
    SignalStop stop;
    int cancels = 0;
    const SignalStop::Target target(stop, [&cancels](const std::string&) { ++cancels; });

    std::raise(SIGTERM);
    std::raise(SIGTERM);
    ASSERT_EQ(status_once_stopped(stop), 143);
    std::this_thread::sleep_for(1500ms);
    std::raise(SIGTERM);

    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(stop.exit_status(), 143);
    EXPECT_EQ(cancels, 1);
}

using SignalStopDeathTest = ::testing::Test;

// A person pressing Ctrl+C again because the stop seems to hang, or another
// signal, ends the process at once with the status of that signal.
TEST_F(SignalStopDeathTest, AnotherSignalOrTheSameAfterTheGraceEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto stopped_twice = [](int first, int second, std::chrono::milliseconds between) {
        SignalStop stop;
        std::raise(first);
        if (status_once_stopped(stop) != 128 + first) std::_Exit(99);
        std::this_thread::sleep_for(between);
        std::raise(second);
        std::this_thread::sleep_for(2s);
        std::_Exit(98);  // still alive: the second signal was taken for the first
    };
    EXPECT_EXIT(stopped_twice(SIGINT, SIGINT, 2200ms), ::testing::ExitedWithCode(130), "");
    EXPECT_EXIT(stopped_twice(SIGINT, SIGTERM, 10ms), ::testing::ExitedWithCode(143), "");
}

TEST(SignalStop, WithoutASignalTheCommandKeepsItsStatus) {
    const SignalStop stop;
    EXPECT_EQ(status_after(stop, 4), 4);
}

}  // namespace
