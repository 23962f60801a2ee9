#include "procpack/installer.h"

#include "procpack/create_text.h"
#include "procpack/manual_commit.h"
#include "procpack/mapped_file.h"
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

void report_update_failed(OperatorServices& ops, const std::string& error_text) {
    ops.beep(1);
    ops.message_box(gs_appname(), procpack_texts().update_failed_prefix + error_text + ")");
}

// What did not go through, each part as the last message names it.
std::vector<std::string> parts_not_done(int rejected, const std::optional<RebuildOutcome>& rebuild_before) {
    const ProcpackTexts& texts = procpack_texts();
    std::vector<std::string> parts;
    if (rejected > 0) parts.push_back(std::to_string(rejected) + texts.entries_not_updated_suffix);
    if (rebuild_before && !rebuild_before->directory_found) parts.push_back(texts.scripts_not_rebuilt);
    if (rebuild_before && rebuild_before->failed_batches > 0)
        parts.push_back(std::to_string(rebuild_before->failed_batches) + texts.script_batches_failed_suffix);
    return parts;
}

// The operator reads the last box: it calls the update successful only when
// nothing before it in the click was refused or failed.
void show_closing_message(OperatorServices& ops, int rejected, const std::optional<RebuildOutcome>& rebuild_before) {
    const ProcpackTexts& texts = procpack_texts();
    const std::vector<std::string> parts = parts_not_done(rejected, rebuild_before);
    if (parts.empty()) {
        ops.message_box(gs_appname(), texts.update_succeeded);
        return;
    }
    std::string text = texts.update_incomplete_prefix + parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) text += texts.part_separator + parts[i];
    ops.beep(1);
    ops.message_box(gs_appname(), text + texts.see_earlier_messages);
}

enum class EntryEnd { installed, failed, connection_lost };

// The entry's drop and create run as one transaction, committed when the
// create succeeded. Otherwise it is rolled back at once, before the messages:
// the rollback undoes the drop, so the object that was there stays as it was,
// and no lock of the open transaction keeps the tills waiting while the
// operator reads. A rollback that the server refuses because it has ended the
// transaction itself (a deadlock victim) changes nothing of that.
EntryEnd install_entry(Session& sqlca, OperatorServices& ops, const std::string& ls_file, const std::string& ls_drop,
                       const std::string& ls_create) {
    // The drop fails harmlessly when the object does not exist yet.
    if (!execute_unless_lost(sqlca, ops, ls_drop) || !execute_unless_lost(sqlca, ops, ls_create))
        return EntryEnd::connection_lost;
    if (sqlca.sql_code == 0) {
        sqlca.commit();
        if (stop_for_lost_connection(sqlca, ops)) return EntryEnd::connection_lost;
        if (sqlca.sql_code == 0) return EntryEnd::installed;
    }
    const std::string error_text = sqlca.sql_error_text;  // of the create, or of a commit that failed
    sqlca.rollback();
    ops.message_box(ls_file, error_text);
    report_update_failed(ops, error_text);
    return stop_for_lost_connection(sqlca, ops) ? EntryEnd::connection_lost : EntryEnd::failed;
}

// Runs the entries meant for the session's kind, in package order, until a
// create statement fails.
InstallOutcome install_entries(Session& sqlca, OperatorServices& ops, const std::vector<EntryView>& entries,
                               const std::optional<RebuildOutcome>& rebuild_before) {
    const ManualCommit one_transaction_per_entry(sqlca);
    if (stop_for_lost_connection(sqlca, ops)) return InstallOutcome::connection_lost;
    if (sqlca.auto_commit) {  // a drop would take effect before its create
        report_update_failed(ops, sqlca.sql_error_text);
        return InstallOutcome::create_failed;
    }
    // Kept from one entry to the next, as the preparation leaves it alone
    // when it refuses an entry.
    std::string ls_drop;
    int rejected = 0;
    ops.expect_units(UnitKind::entry, entries_meant_for(sqlca.dbms, entries));
    for (const EntryView& entry : entries) {
        if (!entry_meant_for(sqlca.dbms, entry.name)) continue;
        const std::string ls_file(entry.name);
        ops.start_unit(UnitKind::entry, unit_text_entry(ls_file));
        std::string ls_create = reverse_bytes(entry.reversed_body);
        if (!wf_get_sql_go(ls_create, ls_drop)) {
            ops.message_box(gs_appname(), ls_file + procpack_texts().syntax_error_suffix);
            ++rejected;
            continue;
        }
        const EntryEnd end = install_entry(sqlca, ops, ls_file, ls_drop, ls_create);
        if (end == EntryEnd::connection_lost) return InstallOutcome::connection_lost;
        if (end == EntryEnd::failed) return InstallOutcome::create_failed;
    }
    show_closing_message(ops, rejected, rebuild_before);
    return rejected > 0 ? InstallOutcome::entries_rejected : InstallOutcome::installed;
}

}  // namespace

InstallOutcome install_package(Session& sqlca, OperatorServices& ops, const std::filesystem::path& package_path,
                               const std::optional<RebuildOutcome>& rebuild_before) {
    const BusyPointer busy(ops);
    if (!file_exists(package_path)) {
        ops.message_box(gs_appname(), procpack_texts().package_incomplete);
        return InstallOutcome::package_missing;
    }
    // Mapped, not copied: only the entry at hand is held as statements. The
    // whole package is split before any statement runs, so that a damaged
    // one changes nothing in the database.
    MappedFile package;
    const bool read = package.open(package_path);
    const PackageSplit split = split_package(package.bytes());
    if (!read || split.damaged) {
        ops.message_box(gs_appname(), procpack_texts().package_damaged);
        return InstallOutcome::package_damaged;
    }
    return install_entries(sqlca, ops, split.entries, rebuild_before);
}

int count_package_entries(const std::filesystem::path& package_path, const std::string& dbms) {
    MappedFile package;
    if (!package.open(package_path)) return 0;
    const PackageSplit split = split_package(package.bytes());
    return split.damaged ? 0 : entries_meant_for(dbms, split.entries);
}
