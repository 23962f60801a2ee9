#pragma once

#include "procpack/script_dir_rebuild.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class OperatorServices;
class Session;
class StepCatalogue;

enum class StepsEnd {
    completed,    // every entry from the entry step to the end of the catalogue ran
    interrupted,  // the marker named no step: it was reset and no step ran
    stopped,      // a database failure (the marker unreadable, the connection lost) ended them; the operator was told
};

struct StepsOutcome {
    StepsEnd end = StepsEnd::completed;
    std::optional<RebuildOutcome> rebuild;  // none when the rebuild was not reached
};

// Reads the marker again and runs `catalogue` from the step it names to the
// end, passing over every statement that the server refuses and calling
// `rebuild_script_dir` at its place in the last step; or, when the marker
// names no step, resets it and tells the operator that the upgrade was
// interrupted. A marker that cannot be read or a lost connection stops them
// at once.
StepsOutcome run_upgrade_steps(Session& sqlca, OperatorServices& ops, const StepCatalogue& catalogue,
                               const std::function<RebuildOutcome()>& rebuild_script_dir);
