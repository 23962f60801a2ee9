/*
 * Checks that the catalogue's expected objects, which verification turns into checks, agree with
 * its statements: each row points at one real statement and names what that statement writes, each
 * statement either leaves objects or says why none can be checked, and the final marker is checked
 * once. The same tests run on the shipped catalogue and on one with a step added, so a new step
 * must keep the same rules. A position is a step key with a statement number counted from 1 within
 * that step.
 */
#include "upgrade/expected_schema.h"

#include "added_step.h"
#include "runtime/ascii_text.h"
#include "upgrade/catalogue_position.h"
#include "upgrade/step_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Formats a position for failure messages, such as step 20151227 statement 3.
std::string shown(CataloguePosition position) {
    return "step " + std::string(position.step) + " statement " + std::to_string(position.number);
}

// The rows and the list of entries without checks, for the shipped steps and
// with a step added after them.
class ExpectedSchema : public ::testing::TestWithParam<const StepCatalogue*> {
protected:
    const StepCatalogue& catalogue() const { return *GetParam(); }

    // Counts the rows whose made_by equals the position; the list is built anew on each call.
    std::ptrdiff_t rows_made_by(CataloguePosition position) const {
        const auto rows = expected_objects(catalogue());
        return std::count_if(rows.begin(), rows.end(),
                             [&](const ExpectedObject& row) { return row.made_by == position; });
    }

    bool without_checks(CataloguePosition position) const {
        const auto listed = entries_without_checks(catalogue());
        return std::find(listed.begin(), listed.end(), position) != listed.end();
    }
};

TEST_P(ExpectedSchema, EveryRowNamesAStatementOfTheCatalogueOnce) {
    const auto rows = expected_objects(catalogue());
    for (auto row = rows.begin(); row != rows.end(); ++row) {
        const CatalogueEntry* entry = catalogue_entry_at(catalogue(), row->made_by);
        ASSERT_NE(entry, nullptr) << shown(row->made_by);
        EXPECT_EQ(entry->kind, EntryKind::statement) << shown(row->made_by);
        const auto same = [&](const ExpectedObject& other) {
            return std::tie(other.made_by, other.kind, other.table, other.name) ==
                   std::tie(row->made_by, row->kind, row->table, row->name);
        };
        // Searching only the rows before this one finds an earlier duplicate, so each repeat is
        // reported at every occurrence after the first.
        EXPECT_EQ(std::find_if(rows.begin(), row, same), row) << "repeated: " << shown(row->made_by);
    }
}

// A statement says in its step what it leaves, or why no check could prove
// what it did; a step added without its expected objects fails here.
TEST_P(ExpectedSchema, EveryStatementOfAStepHasExpectedObjectsOrSaysWhyNone) {
    for (const UpgradeStep& step : catalogue().steps()) {
        int number = 0;
        for (const StepStatement& statement : step.statements) {
            ++number;
            // Comparing the two emptinesses with not-equal demands exactly one of them: objects
            // left, or a reason for none.
            EXPECT_NE(statement.leaves.empty(), statement.nothing_to_check.empty())
                << "step " << step.key << " statement " << number
                << (statement.leaves.empty() ? " has no expected objects and no reason for none: "
                                             : " has expected objects and a reason for none: ")
                << statement.utf8_text;
        }
    }
}

TEST_P(ExpectedSchema, EveryEntryHasRowsOrStandsOnTheListOfEntriesWithoutChecks) {
    std::string step;
    int number = 0;
    for (const CatalogueEntry& entry : catalogue().entries()) {
        // The number restarts at 1 whenever the step key changes, rebuilding the positions that
        // rows use; the assert then proves catalogue_entry_at maps each position back to this very
        // entry.
        number = entry.step == step ? number + 1 : 1;
        step = entry.step;
        const CataloguePosition position{entry.step, number};
        ASSERT_EQ(catalogue_entry_at(catalogue(), position), &entry) << shown(position);
        // Again exactly one of the two must hold for each entry.
        EXPECT_NE(rows_made_by(position) > 0, without_checks(position))
            << shown(position) << " needs expected objects or a place on the list of entries without checks, not "
            << "both: " << entry.text;
    }
    // The reverse direction: a listed position that names no entry would otherwise go unnoticed.
    for (const CataloguePosition listed : entries_without_checks(catalogue()))
        EXPECT_NE(catalogue_entry_at(catalogue(), listed), nullptr) << "listed but not in the catalogue: " << shown(listed);
}

// The server makes the key of a "primary key" column inside "create table"
// along with the table; the table's check alone would not show it missing.
TEST_P(ExpectedSchema, APrimaryKeyDeclaredInCreateTableHasItsOwnCheck) {
    for (const UpgradeStep& step : catalogue().steps()) {
        int number = 0;
        for (const StepStatement& statement : step.statements) {
            ++number;
            // Lowered so that keywords match in any case; any statement holding both phrases
            // anywhere must leave a primary_key row.
            const std::string text = lower_ascii(statement.utf8_text);
            if (text.find("create table") == std::string::npos || text.find("primary key") == std::string::npos)
                continue;
            EXPECT_TRUE(std::any_of(statement.leaves.begin(), statement.leaves.end(),
                                    [](const ExpectedRow& row) { return row.kind == ExpectedKind::primary_key; }))
                << "step " << step.key << " statement " << number << " declares a primary key that verify does not check";
        }
    }
}

// Exactly one marker row is allowed; its name must be the last step's key, and its statement the
// marker update for the final marker.
TEST_P(ExpectedSchema, VerifyExpectsTheFinalMarkerFromTheLastMarkerUpdate) {
    const auto rows = expected_objects(catalogue());
    std::vector<ExpectedObject> markers;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(markers),
                 [](const ExpectedObject& row) { return row.kind == ExpectedKind::marker; });
    ASSERT_EQ(markers.size(), 1u) << "verify checks the marker once, for its final value";
    EXPECT_EQ(markers[0].name, catalogue().steps().back().key)
        << "verify expects the final marker " << markers[0].name << ", but the last step is "
        << catalogue().steps().back().key;
    const CatalogueEntry* update = catalogue_entry_at(catalogue(), markers[0].made_by);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->text, marker_update_statement(catalogue().final_marker()))
        << "the final marker is not checked after the statement that sets it";
}

// Catches rows that slipped to a neighbouring statement: each row's names are
// written in its own statement.
TEST_P(ExpectedSchema, EachRowNamesWhatItsOwnStatementWrites) {
    // Plain substring searches on the statement text; for a column type the type and length are
    // joined, so a row of type varchar and length 20 looks for varchar(20).
    for (const ExpectedObject& row : expected_objects(catalogue())) {
        const std::string& text = catalogue_entry_at(catalogue(), row.made_by)->text;
        EXPECT_NE(text.find(row.table), std::string::npos) << row.table << " not in " << text;
        EXPECT_NE(text.find(row.name), std::string::npos) << row.name << " not in " << text;
        if (row.kind == ExpectedKind::column_type) {
            const std::string type = std::string(row.type) + "(" + std::to_string(row.length) + ")";
            EXPECT_NE(text.find(type), std::string::npos) << type << " not in " << text;
        }
    }
}

// Cases are named by index: shipped for the first, with_added_step for the second.
INSTANTIATE_TEST_SUITE_P(Catalogues, ExpectedSchema,
                         ::testing::Values(&shipped_catalogue(), &catalogue_with_added_step()),
                         [](const auto& row) { return row.index == 0 ? "shipped" : "with_added_step"; });

}  // namespace
