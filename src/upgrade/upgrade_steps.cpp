#include "upgrade/upgrade_steps.h"

#include "runtime/app_texts.h"
#include "runtime/lost_connection.h"
#include "runtime/operator_services.h"
#include "runtime/session.h"
#include "runtime/unit_texts.h"
#include "upgrade/step_catalogue.h"
#include "upgrade/upgrade_texts.h"
#include "upgrade/version_marker.h"

namespace {

// A statement that the server refuses (an object that already exists, a
// missing type) is passed over: the steps are written to be replayed on a
// database that took part of them already, and the closing marker update must
// always be reached. A lost connection is different: every later statement
// would fail too, so the steps stop there. False when they have to stop.
bool run_entry(Session& sqlca, OperatorServices& ops, const CatalogueEntry& entry,
               const std::function<RebuildOutcome()>& rebuild_script_dir, StepsOutcome& outcome) {
    if (entry.kind == EntryKind::script_dir_rebuild) {
        outcome.rebuild = rebuild_script_dir();
        return !outcome.rebuild->connection_lost;
    }
    return execute_unless_lost(sqlca, ops, entry.text, entry.commit_after);
}

StepsEnd interrupt_upgrade(Session& sqlca, OperatorServices& ops) {
    if (!reset_version_marker(sqlca, ops)) return StepsEnd::stopped;
    ops.message_box(text_notice_title(), upgrade_texts().interrupted);
    return StepsEnd::interrupted;
}

bool is_statement(const CatalogueEntry& entry) { return entry.kind != EntryKind::script_dir_rebuild; }

// Statement `at` of the catalogue as a unit of the run: its step and its
// place among that step's statements.
std::string statement_unit(const std::vector<CatalogueEntry>& catalogue, std::size_t at) {
    int i = 0;
    int n = 0;
    for (std::size_t k = 0; k < catalogue.size(); ++k) {
        if (catalogue[k].step != catalogue[at].step || !is_statement(catalogue[k])) continue;
        ++n;
        if (k <= at) ++i;
    }
    return unit_text_statement(catalogue[at].step, i, n);
}

StepsOutcome run_from(Session& sqlca, OperatorServices& ops, const StepCatalogue& steps, std::size_t entry,
                      const std::function<RebuildOutcome()>& rebuild_script_dir) {
    StepsOutcome outcome;
    const auto& catalogue = steps.entries();
    ops.expect_units(UnitKind::statement,
                     int(std::count_if(catalogue.begin() + std::ptrdiff_t(entry), catalogue.end(), is_statement)));
    for (std::size_t i = entry; i < catalogue.size(); ++i) {
        if (is_statement(catalogue[i])) ops.start_unit(UnitKind::statement, statement_unit(catalogue, i));
        if (!run_entry(sqlca, ops, catalogue[i], rebuild_script_dir, outcome)) {
            outcome.end = StepsEnd::stopped;
            break;
        }
    }
    return outcome;
}

}  // namespace

StepsOutcome run_upgrade_steps(Session& sqlca, OperatorServices& ops, const StepCatalogue& catalogue,
                               const std::function<RebuildOutcome()>& rebuild_script_dir) {
    const std::optional<std::string> ls_upgrade_date = read_version_marker(sqlca, ops);
    if (!ls_upgrade_date) return {.end = StepsEnd::stopped, .rebuild = std::nullopt};
    const std::optional<std::size_t> entry = catalogue.entry_of(*ls_upgrade_date);
    if (!entry) return {.end = interrupt_upgrade(sqlca, ops), .rebuild = std::nullopt};
    return run_from(sqlca, ops, catalogue, *entry, rebuild_script_dir);
}
