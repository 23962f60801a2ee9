#pragma once

#include "procpack/script_dir_rebuild.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class OperatorServices;
class Session;

enum class StepsEnd {
    completed,    // every entry from the entry step to the end of the catalogue ran
    interrupted,  // the marker named no step: it was reset and no step ran
    stopped,      // a database failure (the marker unreadable, the connection lost) ended them; the operator was told
};

struct StepsOutcome {
    StepsEnd end = StepsEnd::completed;
    std::optional<RebuildOutcome> rebuild;  // none when the rebuild was not reached
};

// The position in step_catalogue() where the upgrade starts for this marker
// value: the first entry of the step it names exactly. None when it names no
// step (another release's date, a garbled or empty text).
std::optional<std::size_t> entry_of(const std::string& ls_upgrade_date);

// Reads the marker again and runs the catalogue from the step it names to the
// end, passing over every statement that the server refuses and calling
// `rebuild_script_dir` at its place in the last step; or, when the marker
// names no step, resets it and tells the operator that the upgrade was
// interrupted. A marker that cannot be read or a lost connection stops them
// at once.
StepsOutcome run_upgrade_steps(Session& sqlca, OperatorServices& ops,
                               const std::function<RebuildOutcome()>& rebuild_script_dir);
