// The stop of dbupgrade.exe run, verify and backup on a console event, in the
// test's own process: Ctrl+C, Ctrl+Break and the console closing reach the
// cancel of the session and make the exit status 130. Wine does not deliver
// console events (GenerateConsoleCtrlEvent fails there), so the test calls
// the handler as Windows would, on a thread of its own.

#include "cli/signal_stop.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct EventCase {
    const char* label;
    DWORD event;
    const char* reason;
};

void PrintTo(const EventCase& row, std::ostream* out) { *out << row.label; }

class ConsoleEventTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(ConsoleEventTest, TheEventCancelsThroughTheTargetAndTheStatusIs130) {
    SignalStop stop;
    std::promise<std::string> cancelled;
    const SignalStop::Target target(stop, [&cancelled](const std::string& reason) { cancelled.set_value(reason); });
    // Shared: the handler of a closing console never returns, and its thread outlives the test.
    const auto handled = std::make_shared<std::promise<int>>();
    std::future<int> returned = handled->get_future();

    std::thread([handled, event = GetParam().event] { handled->set_value(console_event_handler(event)); }).detach();

    std::future<std::string> reason = cancelled.get_future();
    ASSERT_EQ(reason.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(reason.get(), std::string("dbupgrade was stopped by ") + GetParam().reason);
    EXPECT_EQ(stop.exit_status(), 130);
    if (GetParam().event == CTRL_CLOSE_EVENT) {
        // The handler holds on, so that Windows lets the command write its report and exit.
        EXPECT_EQ(returned.wait_for(500ms), std::future_status::timeout);
    } else {
        ASSERT_EQ(returned.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(returned.get(), TRUE);  // handled: the process goes on to stop by itself
    }
}

INSTANTIATE_TEST_SUITE_P(Events, ConsoleEventTest,
                         ::testing::Values(EventCase{"ctrl_c", CTRL_C_EVENT, "Ctrl+C"},
                                           EventCase{"ctrl_break", CTRL_BREAK_EVENT, "Ctrl+Break"},
                                           EventCase{"close", CTRL_CLOSE_EVENT, "closing the console"}),
                         [](const auto& row) { return std::string(row.param.label); });

// A Ctrl+C that reaches the process twice at once (a console delivers one
// event to every process attached, and a launcher may pass it on) is one
// request: the command lives on to write its report.
TEST(ConsoleEvent, TheSameEventAgainWithinTheGraceChangesNothing) {
    SignalStop stop;
    int cancels = 0;
    const SignalStop::Target target(stop, [&cancels](const std::string&) { ++cancels; });

    EXPECT_EQ(console_event_handler(CTRL_C_EVENT), TRUE);
    EXPECT_EQ(console_event_handler(CTRL_C_EVENT), TRUE);

    EXPECT_EQ(stop.exit_status(), 130);
    EXPECT_EQ(cancels, 1);
}

}  // namespace
