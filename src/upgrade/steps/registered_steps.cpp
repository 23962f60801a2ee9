#include "upgrade/step_catalogue.h"

// Each step's own file (step_<key>.cpp) defines it.
UpgradeStep step_00000000();
UpgradeStep step_20151227();
UpgradeStep step_20170521();

// The steps in the order they run: a new step goes at the end.
const StepCatalogue& shipped_catalogue() {
    static const StepCatalogue catalogue({
        step_00000000(),
        step_20151227(),
        step_20170521(),
    });
    return catalogue;
}
