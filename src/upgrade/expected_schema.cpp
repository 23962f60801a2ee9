#include "upgrade/expected_schema.h"

#include "upgrade/step_catalogue.h"

namespace {

// Where the entry `further` places after the own statements of step `index`
// stands: the entries that the catalogue adds to a step follow them.
CataloguePosition after_own_statements(const StepCatalogue& catalogue, std::size_t index, int further) {
    const UpgradeStep& step = catalogue.steps()[index];
    return {step.key, int(step.statements.size()) + further};
}

// Calls `visit` with each of the steps' own statements and where it stands,
// and `step_done` with the index of each step after its statements.
template <class Visit, class StepDone>
void for_each_statement(const StepCatalogue& catalogue, Visit visit, StepDone step_done) {
    const std::vector<UpgradeStep>& steps = catalogue.steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        int number = 0;
        for (const StepStatement& statement : steps[i].statements) visit(statement, {steps[i].key, ++number});
        step_done(i);
    }
}

}  // namespace

std::vector<ExpectedObject> expected_objects(const StepCatalogue& catalogue) {
    std::vector<ExpectedObject> objects;
    for_each_statement(
        catalogue,
        [&](const StepStatement& statement, CataloguePosition made_by) {
            for (const ExpectedRow& row : statement.leaves)
                objects.push_back({made_by, row.kind, row.table, row.name, row.type, row.length});
        },
        // The last marker update leaves the final value; the last step never moves it on.
        [&](std::size_t index) {
            if (index + 2 == catalogue.steps().size())
                objects.push_back(
                    {after_own_statements(catalogue, index, 1), ExpectedKind::marker, {}, catalogue.final_marker()});
        });
    return objects;
}

std::vector<CataloguePosition> entries_without_checks(const StepCatalogue& catalogue) {
    std::vector<CataloguePosition> positions;
    const std::size_t last = catalogue.steps().size() - 1;
    for_each_statement(
        catalogue,
        [&](const StepStatement& statement, CataloguePosition position) {
            if (!statement.nothing_to_check.empty()) positions.push_back(position);
        },
        // A marker update that a later one supersedes; after the last step's
        // statements, the rebuild and the rights insert.
        [&](std::size_t index) {
            if (index + 1 < last) positions.push_back(after_own_statements(catalogue, index, 1));
            if (index == last) {
                positions.push_back(after_own_statements(catalogue, index, 1));
                positions.push_back(after_own_statements(catalogue, index, 2));
            }
        });
    return positions;
}
