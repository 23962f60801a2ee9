#pragma once

#include <functional>
#include <string>
#include <vector>

class StepCatalogue;

// How a test's record shows the statements of the step catalogue.
struct CatalogueRecord {
    std::function<std::string(const std::string& utf8_text)> statement;  // the line of one statement
    std::vector<std::string> after_commit;  // the lines of the commit after a statement that commits
    std::vector<std::string> rebuild;       // the lines of the script-directory rebuild
};

// The marker that a completed upgrade of the shipped steps leaves.
std::string final_marker();

// Where the script-directory rebuild stands in the shipped catalogue, as verify
// names what it made: "step <last key>, statement <the last step's own
// statements + 1>".
std::string rebuild_place();

// The first statement of the shipped catalogue's last step, as sent (GBK),
// and how many statements that step holds.
struct LastStepStatements {
    std::string first;
    int count = 0;
};
LastStepStatements last_step_statements();

// What `catalogue` sends from the first entry of `step` on, as `record` shows it.
std::vector<std::string> catalogue_lines(const StepCatalogue& catalogue, const std::string& step,
                                         const CatalogueRecord& record);
