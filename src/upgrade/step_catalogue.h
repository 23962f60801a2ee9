#pragma once

#include "upgrade/steps/upgrade_step.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class EntryKind {
    statement,           // a statement text to execute
    script_dir_rebuild,  // the rebuild from the installed script directory (wf_exec_sql), in the last step
};

// One entry of an upgrade step.
struct CatalogueEntry {
    std::string step;  // the marker value that makes the upgrade start with this step
    EntryKind kind;
    std::string text;  // the statement as sent, ANSI (GBK); empty for the rebuild call
    bool commit_after;
};

// The upgrade steps in the order they run and every entry they send. A step
// is entered at its first entry and runs on to the end of the catalogue. The
// links between the steps are derived, never written in a step: every step
// but the last ends by moving the marker to the next step's key, and the last
// ends with the script-directory rebuild and the insert of the operators'
// rights, which every run replays.
class StepCatalogue {
public:
    // `steps` in the order they run; at least one.
    explicit StepCatalogue(std::vector<UpgradeStep> steps);

    const std::vector<UpgradeStep>& steps() const { return steps_; }
    const std::vector<CatalogueEntry>& entries() const { return entries_; }

    // The marker that a completed upgrade leaves: the last step's key.
    std::string_view final_marker() const { return steps_.back().key; }

    // The index into entries() where the upgrade starts for this marker
    // value: the first entry of the step it names exactly. None when it names
    // no step (another release's date, a garbled or empty text).
    std::optional<std::size_t> entry_of(std::string_view marker) const;

private:
    std::vector<UpgradeStep> steps_;
    std::vector<CatalogueEntry> entries_;
};

// The statement that moves the marker to `key`, as it ends every step but the last.
std::string marker_update_statement(std::string_view key);

// The insert of the operators' rights that ends the last step (ANSI).
const std::string& rights_insert_statement();

// The steps that this release ships, as steps/step_list.inc lists them.
const StepCatalogue& shipped_catalogue();
