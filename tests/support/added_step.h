#pragma once

#include "upgrade/step_catalogue.h"

// A step added after the shipped ones, as the vendor adds one with a release:
// a table with a primary key, a column and an index. Not shipped; it proves
// that a step file and its registration are all a new step needs. (Named
// apart from a shipped step_20250101, should a release add one.)
UpgradeStep added_step_20250101();

// The shipped steps before 20250101, followed by added_step_20250101: the steps as
// they would stand had this step been added to this release.
const StepCatalogue& catalogue_with_added_step();

// The steps of the releases up to 20170521, whose statements the checked-in
// transcripts of a full run hold.
const StepCatalogue& first_three_steps();
