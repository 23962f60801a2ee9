#include "upgrade/step_catalogue.h"

// step_list.inc names each step once; it is read twice here, so that a new
// step is registered by its one line there.
#define STEP(name) UpgradeStep name();
#include "upgrade/steps/step_list.inc"
#undef STEP

const StepCatalogue& shipped_catalogue() {
#define STEP(name) name(),
    static const StepCatalogue catalogue({
#include "upgrade/steps/step_list.inc"
    });
#undef STEP
    return catalogue;
}
