#pragma once

#include "upgrade/step_catalogue.h"

#include <string>
#include <string_view>

// Where an entry stands in the catalogue as an administrator reads it: its
// step and its number within that step, counted from 1, the rebuild call
// counting as an entry. Unlike an index into the whole catalogue, it stays
// put when another step gains or loses entries.
struct CataloguePosition {
    std::string_view step;
    int number;

    bool operator==(const CataloguePosition&) const = default;
};

// The entry at `position`; null when the catalogue has none there.
const CatalogueEntry* catalogue_entry_at(const StepCatalogue& catalogue, CataloguePosition position);

// Where the rebuild from the installed script directory stands: in the last step.
CataloguePosition script_dir_rebuild_position(const StepCatalogue& catalogue);

// "step 20151227, statement 8 (alter table t_rm_vip_motherhood_identity add ...)":
// the position and the beginning of its statement, ANSI, for reports.
std::string describe_position(const StepCatalogue& catalogue, CataloguePosition position);
