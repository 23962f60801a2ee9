// A step after every shipped one, built only into the test build that appends
// it (option DBUP_TEST_STEP, preset appended-step). With it the shipped last
// step is no longer the last, so a test that writes out the shipped last key,
// the rebuild's place or the last step's size, where it means "the last
// step", fails in that build.
#include "upgrade/steps/upgrade_step.h"

UpgradeStep step_20991231() {
    using enum ExpectedKind;
    return {"20991231", {
        {"create table t_test_appended_step ( id int not null )",
         Commit::after, {{table, "t_test_appended_step"}}},
    }};
}
