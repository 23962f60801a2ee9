#include "upgrade/step_catalogue.h"

// step_list.inc names each step once; it is read twice here, so that a new
// step is registered by its one line there. appended_steps.inc is made by the
// configure step: empty, or in a test build a step of the tests' own after the
// shipped ones (option DBUP_TEST_STEP).
#define STEP(name) UpgradeStep name();
#include "upgrade/steps/step_list.inc"
#include "upgrade/steps/appended_steps.inc"
#undef STEP

const StepCatalogue& shipped_catalogue() {
#define STEP(name) name(),
    static const StepCatalogue catalogue({
#include "upgrade/steps/step_list.inc"
#include "upgrade/steps/appended_steps.inc"
    });
#undef STEP
    return catalogue;
}
