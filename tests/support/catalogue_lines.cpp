/*
 * Derives the expected record lines from the shipped step catalogue, so tests do not hard-code its
 * last step, its size or its final marker. catalogue_lines walks the entries from the first entry
 * of a given step to the end and turns each one into lines through a CatalogueRecord.
 */
#include "catalogue_lines.h"

#include "runtime/codepage.h"
#include "upgrade/step_catalogue.h"

std::string final_marker() { return std::string(shipped_catalogue().final_marker()); }

// Counted from the step as written, not from the catalogue's entries: the
// rebuild follows the last step's own statements, before the rights insert.
std::string rebuild_place() {
    const UpgradeStep& last = shipped_catalogue().steps().back();
    return "step " + std::string(last.key) + ", statement " + std::to_string(last.statements.size() + 1);
}

LastStepStatements last_step_statements() {
    LastStepStatements found;
    for (const CatalogueEntry& entry : shipped_catalogue().entries()) {
        if (entry.step != shipped_catalogue().final_marker() || entry.kind != EntryKind::statement) continue;
        // count goes up for every statement of the final marker's step, while first is set only
        // from the first one; three statements give count 3.
        if (found.count++ == 0) found.first = entry.text;
    }
    return found;
}

std::vector<std::string> catalogue_lines(const StepCatalogue& catalogue, const std::string& step,
                                         const CatalogueRecord& record) {
    std::vector<std::string> lines;
    bool entered = false;
    for (const CatalogueEntry& entry : catalogue.entries()) {
        // Once the step is reached, every later entry is taken, later steps included. A step not
        // in the catalogue gives no lines.
        entered = entered || entry.step == step;
        if (!entered) continue;
        if (entry.kind == EntryKind::script_dir_rebuild) {
            lines.insert(lines.end(), record.rebuild.begin(), record.rebuild.end());
            continue;
        }
        // Entry text is GBK, so from_ansi turns it into the UTF-8 that record.statement expects.
        lines.push_back(record.statement(from_ansi(entry.text)));
        if (entry.commit_after) lines.insert(lines.end(), record.after_commit.begin(), record.after_commit.end());
    }
    return lines;
}
