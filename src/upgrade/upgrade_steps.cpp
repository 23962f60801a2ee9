#include "upgrade/upgrade_steps.h"

#include "runtime/app_texts.h"
#include "runtime/operator_services.h"
#include "runtime/session.h"
#include "upgrade/step_catalogue.h"
#include "upgrade/upgrade_texts.h"
#include "upgrade/version_marker.h"

#include <algorithm>

namespace {

// A statement that fails (an object that already exists, a missing type) is
// passed over: the steps are written to be replayed on a database that took
// part of them already, and the closing marker update must always be reached.
void run_entry(Session& sqlca, const CatalogueEntry& entry, const std::function<void()>& rebuild_script_dir) {
    if (entry.kind == EntryKind::script_dir_rebuild) {
        rebuild_script_dir();
        return;
    }
    sqlca.execute(entry.text);
    if (entry.commit_after) sqlca.commit();
}

void interrupt_upgrade(Session& sqlca, OperatorServices& ops) {
    reset_version_marker(sqlca);
    ops.message_box(text_notice_title(), upgrade_texts().interrupted);
}

}  // namespace

std::optional<std::size_t> entry_of(const std::string& ls_upgrade_date) {
    const auto& catalogue = step_catalogue();
    const auto first = std::find_if(catalogue.begin(), catalogue.end(),
                                    [&](const CatalogueEntry& entry) { return entry.step == ls_upgrade_date; });
    if (first == catalogue.end()) return std::nullopt;
    return std::size_t(first - catalogue.begin());
}

StepsOutcome run_upgrade_steps(Session& sqlca, OperatorServices& ops, const std::function<void()>& rebuild_script_dir) {
    const std::string ls_upgrade_date = read_version_marker(sqlca);
    const std::optional<std::size_t> entry = entry_of(ls_upgrade_date);
    if (!entry) {
        interrupt_upgrade(sqlca, ops);
        return StepsOutcome::interrupted;
    }
    const auto& catalogue = step_catalogue();
    for (std::size_t i = *entry; i < catalogue.size(); ++i) run_entry(sqlca, catalogue[i], rebuild_script_dir);
    return StepsOutcome::completed;
}
