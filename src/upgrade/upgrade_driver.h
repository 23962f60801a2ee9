#pragma once

#include "procpack/installer.h"
#include "upgrade/upgrade_steps.h"

#include <functional>
#include <optional>

class OperatorServices;
class Session;

struct UpgradeOutcome {
    StepsOutcome steps = StepsOutcome::completed;
    std::optional<InstallOutcome> install;  // none when cbx_proc was not ticked
};

// The parts of the upgrade that the window puts together: the steps (with the
// script-directory rebuild at its place) and the procedure installer.
struct UpgradeParts {
    std::function<StepsOutcome()> run_steps;
    std::function<InstallOutcome()> install_procedures;  // empty: not to run (cbx_proc not ticked)
};

// The upgrade of one click on cb_1, under the busy pointer: makes sure the
// database carries a version marker, runs the steps, installs the procedures
// with auto-commit on, and closes the run with auto-commit off and a commit.
UpgradeOutcome run_upgrade(Session& sqlca, OperatorServices& ops, const UpgradeParts& parts);
