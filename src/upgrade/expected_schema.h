#pragma once

#include "upgrade/catalogue_position.h"
#include "upgrade/steps/upgrade_step.h"

#include <string_view>
#include <vector>

class StepCatalogue;

// One thing that a catalogue entry is meant to leave in the database.
struct ExpectedObject {
    CataloguePosition made_by;
    ExpectedKind kind;
    std::string_view table;  // as the entry names it ("[dbo].[t_rm_market]" or "t_im_flow"); empty for marker and label
    std::string_view name;   // the column, index or menu_id; the value for marker and label
    std::string_view type = {};  // column_type: the type's name
    int length = 0;              // column_type: its length in bytes
};

// What the whole catalogue is meant to leave, in catalogue order: the rows
// that its steps write beside their statements, and the final marker, left
// by the marker update that ends the step before the last.
std::vector<ExpectedObject> expected_objects(const StepCatalogue& catalogue);

// The catalogue entries that leave nothing a check could prove: the
// statements that say so in their step, the marker updates that a later one
// supersedes, the script-directory rebuild (its procedures differ from one
// installation to the next; procedure_checks.h checks them script by script)
// and the rights insert (it adds rows only for the operators and menu entries
// of that moment, and both change afterwards).
std::vector<CataloguePosition> entries_without_checks(const StepCatalogue& catalogue);
