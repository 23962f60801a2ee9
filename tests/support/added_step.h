#pragma once

#include "upgrade/step_catalogue.h"

// A step added after the shipped ones, as the vendor adds one with a release:
// a table with a primary key, a column and an index. Not shipped; it proves
// that a step file and its registration are all a new step needs.
UpgradeStep step_20250101();

// The shipped steps followed by step_20250101.
const StepCatalogue& catalogue_with_added_step();
