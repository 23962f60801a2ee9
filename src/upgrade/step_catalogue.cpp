/*
 * Flattens the ordered upgrade steps into the one list of entries that a run sends. After each
 * step it appends the link that leads on: a marker update naming the next step's key, or, after
 * the last step, the script-directory rebuild and then the rights insert. entry_of maps a stored
 * marker back to the entry where a run starts.
 */
#include "upgrade/step_catalogue.h"

#include "runtime/codepage.h"

#include <algorithm>
#include <utility>

namespace {

// Adds rights for the menu entries that have none, for every operator: the
// steps before it may have added menu entries, and the retail software shows
// an entry only to operators with a right to it.
constexpr const char* kRightsInsert =
    "insert t_sys_oper_grant select distinct oper_id , t_sys_menu.menu_id , '1' , '0' , '0' , '0' , '0' , '0' , "
    "'0' , '0' , '0' , '0' , '' from t_sys_operator , t_sys_menu where t_sys_menu.menu_id not in ( select func_id "
    "from t_sys_oper_grant ) ";

CatalogueEntry statement_entry(std::string_view key, std::string text, bool commit_after) {
    return {std::string(key), EntryKind::statement, std::move(text), commit_after};
}

}  // namespace

// Each step's entries stay together and begin with its own statements, so the first entry carrying
// a key is where that step starts. Example with only these two steps: 15 statements and the update
// to 20151227, then 13 statements, the rebuild and the rights insert, 31 entries.
StepCatalogue::StepCatalogue(std::vector<UpgradeStep> steps) : steps_(std::move(steps)) {
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        const std::string_view key = steps_[i].key;
        for (const StepStatement& statement : steps_[i].statements)
            entries_.push_back(statement_entry(key, to_ansi(statement.utf8_text), statement.commit == Commit::after));
        // Committed after itself, so the key moves in the same commit as any of the step's
        // statements still pending.
        if (i + 1 < steps_.size()) {
            entries_.push_back(statement_entry(key, marker_update_statement(steps_[i + 1].key), true));
        } else {
            // The rebuild carries no text; its kind alone says what to run.
            entries_.push_back({std::string(key), EntryKind::script_dir_rebuild, {}, false});
            entries_.push_back(statement_entry(key, rights_insert_statement(), true));
        }
    }
}

// Returns the earliest match, the step's first entry; a key given to two steps resolves to the
// earlier.
std::optional<std::size_t> StepCatalogue::entry_of(std::string_view marker) const {
    const auto first = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const CatalogueEntry& entry) { return entry.step == marker; });
    if (first == entries_.end()) return std::nullopt;
    return std::size_t(first - entries_.begin());
}

// Example: key 20151227 gives "update t_sys_system set sys_var_value ='20151227' where sys_var_id
// ='UPGRADE_DATE' ".
std::string marker_update_statement(std::string_view key) {
    return "update t_sys_system set sys_var_value ='" + std::string(key) + "' where sys_var_id ='UPGRADE_DATE' ";
}

// Built once on the first call and returned by reference, so each caller gets the same string.
const std::string& rights_insert_statement() {
    static const std::string statement = kRightsInsert;
    return statement;
}
