#pragma once

#include "upgrade/catalogue_position.h"

#include <span>
#include <string_view>

enum class ExpectedKind {
    table,           // a user table exists
    column,          // a column exists
    column_type,     // a column has this type and length
    primary_key,     // a table has a primary key, whatever it is called
    column_default,  // a column has a default, whatever the constraint is called
    index,           // an index exists, by the catalogue's own name
    index_dropped,   // an index is gone
    menu_row,        // a menu row with this menu_id exists
    menu_row_gone,   // no menu row with this menu_id is left
    marker,          // the version marker reads this value
    version_label,   // the version label row, where there is one, holds this value
};

// One thing that a catalogue entry is meant to leave in the database.
struct ExpectedObject {
    CataloguePosition made_by;
    ExpectedKind kind;
    std::string_view table;  // as the entry names it ("[dbo].[t_rm_market]" or "t_im_flow"); empty for marker and label
    std::string_view name;   // the column, index or menu_id; the value for marker and label
    std::string_view type = {};  // column_type: the type's name
    int length = 0;              // column_type: its length in bytes
};

// What the whole catalogue is meant to leave, in catalogue order.
std::span<const ExpectedObject> expected_objects();

// The catalogue entries that leave nothing a check could prove; the reason for
// each stands beside it in the definition.
std::span<const CataloguePosition> entries_without_checks();
