#include "procpack/installer.h"

#include "procpack/create_text.h"
#include "procpack/package_format.h"
#include "procpack/procpack_texts.h"
#include "procpack/server_kind.h"
#include "runtime/app_texts.h"
#include "runtime/files.h"
#include "runtime/lost_connection.h"
#include "runtime/operator_services.h"
#include "runtime/session.h"
#include "runtime/unit_texts.h"

#include <algorithm>
#include <vector>

namespace {

int entries_meant_for(const std::string& dbms, const std::vector<EntryView>& entries) {
    return int(std::count_if(entries.begin(), entries.end(),
                             [&dbms](const EntryView& entry) { return entry_meant_for(dbms, entry.name); }));
}

void report_create_failure(const Session& sqlca, OperatorServices& ops, const std::string& entry_name) {
    ops.message_box(entry_name, sqlca.sql_error_text);
    ops.beep(1);
    const std::string ls_msg = procpack_texts().update_failed_prefix + sqlca.sql_error_text + ")";
    ops.message_box(gs_appname(), ls_msg);
}

// Runs the entries meant for the session's kind, in package order, until a
// create statement fails.
InstallOutcome install_entries(Session& sqlca, OperatorServices& ops, const std::vector<EntryView>& entries) {
    // Kept from one entry to the next, as the preparation leaves it alone
    // when it refuses an entry.
    std::string ls_drop;
    bool rejected = false;
    ops.expect_units(UnitKind::entry, entries_meant_for(sqlca.dbms, entries));
    for (const EntryView& entry : entries) {
        if (!entry_meant_for(sqlca.dbms, entry.name)) continue;
        const std::string ls_file(entry.name);
        ops.start_unit(UnitKind::entry, unit_text_entry(ls_file));
        std::string ls_create = reverse_bytes(entry.reversed_body);
        if (!wf_get_sql_go(ls_create, ls_drop)) {
            ops.message_box(gs_appname(), ls_file + procpack_texts().syntax_error_suffix);
            rejected = true;
            continue;
        }
        // The drop fails harmlessly when the object does not exist yet.
        if (!execute_unless_lost(sqlca, ops, ls_drop) || !execute_unless_lost(sqlca, ops, ls_create))
            return InstallOutcome::connection_lost;
        if (sqlca.sql_code != 0) {
            report_create_failure(sqlca, ops, ls_file);
            return InstallOutcome::create_failed;
        }
    }
    // The operator has read each refusal; the message stays as it always was.
    ops.message_box(gs_appname(), procpack_texts().update_succeeded);
    return rejected ? InstallOutcome::entries_rejected : InstallOutcome::installed;
}

}  // namespace

InstallOutcome install_package(Session& sqlca, OperatorServices& ops, const std::filesystem::path& package_path) {
    const BusyPointer busy(ops);
    if (!file_exists(package_path)) {
        ops.message_box(gs_appname(), procpack_texts().package_incomplete);
        return InstallOutcome::package_missing;
    }
    // The whole package is split before any statement runs, so that a damaged
    // one changes nothing in the database.
    std::string ls_source;
    const bool read = read_whole_file(package_path, ls_source);
    const PackageSplit split = split_package(ls_source);
    if (!read || split.damaged) {
        ops.message_box(gs_appname(), procpack_texts().package_damaged);
        return InstallOutcome::package_damaged;
    }
    return install_entries(sqlca, ops, split.entries);
}

int count_package_entries(const std::filesystem::path& package_path, const std::string& dbms) {
    std::string ls_source;
    if (!read_whole_file(package_path, ls_source)) return 0;
    const PackageSplit split = split_package(ls_source);
    return split.damaged ? 0 : entries_meant_for(dbms, split.entries);
}
