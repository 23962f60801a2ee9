#include "window/action_progress.h"

#include "runtime/codepage.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = ActionProgress::Clock;

struct Bar {
    int number, total;
    bool operator==(const Bar&) const = default;
};

Bar bar_of(const ActionProgress& progress) { return {progress.number(), progress.total()}; }

// An action that has started `started` of `total` counted units.
ActionProgress counted(int started, int total, Clock::time_point at = Clock::now()) {
    ActionProgress progress;
    progress.action_started();
    for (int number = 1; number <= started; ++number) progress.unit_started(UnitKind::statement, number, total, "unit", at);
    return progress;
}

struct EndCase {
    const char* name;
    int started, total;
    bool failed;
    Bar bar;
};

// The bar after the end: empty when no work started, full after work that
// went through, where the work stopped after a failure.
const EndCase kEnds[] = {
    {"connected", 0, 0, false, {0, 1}},
    {"connection_refused", 0, 0, true, {0, 1}},
    {"all_done", 7, 10, false, {10, 10}},
    {"failed_midway", 7, 10, true, {7, 10}},
};

class ActionProgressEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ActionProgressEnd, LeavesTheBarWhereTheEndPutsItAndTheLineSayingHow) {
    ActionProgress progress = counted(GetParam().started, GetParam().total);
    const std::string text = to_ansi("升级完成");
    progress.action_ended({text, GetParam().failed});
    EXPECT_EQ(bar_of(progress), GetParam().bar);
    EXPECT_EQ(progress.failed(), GetParam().failed);
    EXPECT_EQ(progress.status_line(Clock::now() + 10s), text);  // no seconds after the end
}

INSTANTIATE_TEST_SUITE_P(Ends, ActionProgressEnd, ::testing::ValuesIn(kEnds),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ActionProgress, ANewActionClearsTheFailureOfTheLastOne) {
    ActionProgress progress = counted(0, 0);
    progress.action_ended({"x", /*failed=*/true});
    progress.action_started();
    EXPECT_FALSE(progress.failed());
    EXPECT_EQ(progress.status_line(), "");
    EXPECT_EQ(bar_of(progress), (Bar{0, 0}));  // busy until a counted unit starts
}

// Units keep starting meanwhile; the notice stays long enough to be read,
// then the line names the running unit again, and the end replaces it.
TEST(ActionProgress, ClosingDuringTheActionSaysThatItMustEndFirstForAFewSeconds) {
    const Clock::time_point start = Clock::now();
    ActionProgress progress = counted(3, 10, start);
    const std::string notice = to_ansi("正在升级，请等待完成后再退出。");
    progress.close_refused(start);
    progress.unit_started(UnitKind::statement, 4, 10, "next", start + 10ms);
    EXPECT_EQ(progress.status_line(start + 10ms), notice);
    EXPECT_EQ(progress.status_line(start + 3900ms), notice);
    EXPECT_EQ(progress.status_line(start + 4s), "next" + to_ansi("（已用 3 秒）"));
    progress.close_refused(start + 5s);
    progress.action_ended({"end", false});
    EXPECT_EQ(progress.status_line(start + 5s), "end");
}

}  // namespace
