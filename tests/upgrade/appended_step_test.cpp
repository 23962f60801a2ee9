// Built only into the suite with the tests' own step appended (option
// DBUP_TEST_STEP): that suite proves something only while the step really
// stands after every shipped one.
#include "upgrade/step_catalogue.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>

namespace {

TEST(AppendedStep, StandsAfterTheShippedStepsAndTheStepBeforeItMovesTheMarkerOn) {
    const StepCatalogue& catalogue = shipped_catalogue();

    EXPECT_EQ(catalogue.final_marker(), "20991231");
    const std::optional<std::size_t> first = catalogue.entry_of("20991231");
    ASSERT_TRUE(first.has_value());
    ASSERT_GT(*first, 0u);
    EXPECT_EQ(catalogue.entries()[*first - 1].text, marker_update_statement("20991231"));
}

}  // namespace
