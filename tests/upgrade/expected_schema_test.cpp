#include "upgrade/expected_schema.h"

#include "upgrade/catalogue_position.h"
#include "upgrade/step_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <tuple>

namespace {

std::ptrdiff_t rows_made_by(CataloguePosition position) {
    const auto rows = expected_objects();
    return std::count_if(rows.begin(), rows.end(),
                         [&](const ExpectedObject& row) { return row.made_by == position; });
}

bool without_checks(CataloguePosition position) {
    const auto listed = entries_without_checks();
    return std::find(listed.begin(), listed.end(), position) != listed.end();
}

std::string shown(CataloguePosition position) {
    return std::string(position.step) + " #" + std::to_string(position.number);
}

TEST(ExpectedSchema, EveryRowNamesAStatementOfTheCatalogueOnce) {
    const auto rows = expected_objects();
    for (auto row = rows.begin(); row != rows.end(); ++row) {
        const CatalogueEntry* entry = catalogue_entry_at(row->made_by);
        ASSERT_NE(entry, nullptr) << shown(row->made_by);
        EXPECT_EQ(entry->kind, EntryKind::statement) << shown(row->made_by);
        const auto same = [&](const ExpectedObject& other) {
            return std::tie(other.made_by, other.kind, other.table, other.name) ==
                   std::tie(row->made_by, row->kind, row->table, row->name);
        };
        EXPECT_EQ(std::find_if(rows.begin(), row, same), row) << "repeated: " << shown(row->made_by);
    }
}

TEST(ExpectedSchema, EveryEntryHasRowsOrStandsOnTheListOfEntriesWithoutChecks) {
    std::string step;
    int number = 0;
    for (const CatalogueEntry& entry : step_catalogue()) {
        number = entry.step == step ? number + 1 : 1;
        step = entry.step;
        const CataloguePosition position{entry.step, number};
        ASSERT_EQ(catalogue_entry_at(position), &entry) << shown(position);
        EXPECT_NE(rows_made_by(position) > 0, without_checks(position))
            << shown(position) << " needs rows or a place on the list, not both: " << entry.text;
    }
    for (const CataloguePosition listed : entries_without_checks())
        EXPECT_NE(catalogue_entry_at(listed), nullptr) << "listed but not in the catalogue: " << shown(listed);
}

// Catches rows that slipped to a neighbouring entry when statements were
// inserted or removed: each row's names are written in its own statement.
TEST(ExpectedSchema, EachRowNamesWhatItsOwnStatementWrites) {
    for (const ExpectedObject& row : expected_objects()) {
        const std::string& text = catalogue_entry_at(row.made_by)->text;
        EXPECT_NE(text.find(row.table), std::string::npos) << row.table << " not in " << text;
        EXPECT_NE(text.find(row.name), std::string::npos) << row.name << " not in " << text;
        if (row.kind == ExpectedKind::column_type) {
            const std::string type = std::string(row.type) + "(" + std::to_string(row.length) + ")";
            EXPECT_NE(text.find(type), std::string::npos) << type << " not in " << text;
        }
    }
}

}  // namespace
