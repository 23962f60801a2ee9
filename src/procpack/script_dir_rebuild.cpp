#include "procpack/script_dir_rebuild.h"

#include "procpack/procpack_texts.h"
#include "procpack/script_batches.h"
#include "runtime/app_texts.h"
#include "runtime/files.h"
#include "runtime/list_box.h"
#include "runtime/lost_connection.h"
#include "runtime/operator_services.h"
#include "runtime/session.h"
#include "runtime/settings.h"
#include "runtime/unit_texts.h"

namespace {

// The statements of one script file and where its progress goes.
struct ScriptRun {
    Session& sqlca;
    OperatorServices& ops;
    ListBox& progress;
    const std::string& ls_file;  // GBK, as listed and shown
    RebuildOutcome& outcome;

    void report_failure(const std::string& reason) const {
        progress.insert(1, ls_file + procpack_texts().batch_failed_infix + reason);
        ++outcome.failed_batches;
    }

    // False when the batch lost the connection. A batch that the server
    // refuses is listed and the next one still runs, since the scripts are
    // independent procedure definitions.
    bool run_batch(const std::string& ls_sql) const {
        if (!execute_unless_lost(sqlca, ops, ls_sql)) {
            outcome.connection_lost = true;
            return false;
        }
        if (sqlca.sql_code != 0) report_failure(sqlca.sql_error_text);
        return true;
    }

    bool run_batches(const std::string& script) const {
        for (const std::string& ls_sql : split_script_batches(script))
            if (!run_batch(ls_sql)) return false;
        return true;
    }

    // False when the rebuild has to stop; the file is then not marked done.
    bool run(const std::filesystem::path& script_file) const {
        progress.insert(1, ls_file);
        std::string script;
        if (!read_whole_file(script_file, script)) report_failure(procpack_texts().file_unreadable);
        else if (!run_batches(script)) return false;
        progress.insert(1, ls_file + procpack_texts().script_done_suffix);
        return true;
    }
};

void show_closing_message(OperatorServices& ops, int failed) {
    const ProcpackTexts& texts = procpack_texts();
    if (failed == 0) ops.message_box(text_notice_title(), texts.rebuild_succeeded);
    else
        ops.message_box(text_notice_title(),
                        texts.rebuild_finished + std::to_string(failed) + texts.batches_failed_suffix);
}

// Running nothing is not a rebuild: the operator learns which directory is
// missing or unreadable, and the closing message says that the rebuild failed.
bool report_unlisted_directory(OperatorServices& ops, ListBox& progress, const std::filesystem::path& ls_sql_dir,
                               const ListingReport& listing) {
    const ProcpackTexts& texts = procpack_texts();
    if (ls_sql_dir.empty() || !directory_exists(ls_sql_dir)) {
        const std::string shown = ls_sql_dir.empty() ? texts.path_not_set : directory_text(ls_sql_dir);
        progress.insert(1, texts.script_dir_missing + shown);
        ops.message_box(text_notice_title(), texts.rebuild_dir_missing);
        return true;
    }
    if (listing.listed) return false;
    progress.insert(1, texts.script_dir_unreadable + directory_text(ls_sql_dir));
    ops.message_box(text_notice_title(), texts.rebuild_dir_unreadable);
    return true;
}

// A script whose name GBK cannot hold is not run, but never passed over unseen.
void report_unnamed_scripts(ListBox& progress, const ListingReport& listing, RebuildOutcome& outcome) {
    const ProcpackTexts& texts = procpack_texts();
    for (const std::string& shown : listing.names_without_gbk) {
        progress.insert(1, shown + texts.batch_failed_infix + texts.reason_name_not_gbk);
        ++outcome.failed_batches;
    }
}

}  // namespace

std::filesystem::path script_directory(const Settings& settings) {
#ifdef _WIN32
    std::filesystem::path ls_sql_dir = L"E:\\g\\vantrel\\db_upgrade\\32k\\";
    settings.read_path("PATH", ls_sql_dir);
#else
    // Without PATH the join would name /32k/ at the root of the file system.
    std::filesystem::path ls_sql_dir;
    if (!settings.read_path("PATH", ls_sql_dir) || ls_sql_dir.empty()) return {};
#endif
    return ls_sql_dir / "32k" / "";
}

int count_scripts(const Settings& settings) {
    ListBox listing;
    listing.fill_from_directory(script_directory(settings), "*.sql");
    return listing.count();
}

RebuildOutcome rebuild_from_script_dir(Session& sqlca, OperatorServices& ops, const Settings& settings,
                                       ListBox& listing, ListBox& progress) {
    const std::filesystem::path ls_sql_dir = script_directory(settings);
    // An empty directory name lists nothing, which also clears the listing.
    const ListingReport report = listing.fill_from_directory(ls_sql_dir, "*.sql");
    RebuildOutcome outcome;
    if (report_unlisted_directory(ops, progress, ls_sql_dir, report)) {
        outcome.directory_found = false;
        return outcome;
    }
    report_unnamed_scripts(progress, report, outcome);
    ops.expect_units(UnitKind::script, listing.count());
    for (int i = 1; i <= listing.count(); ++i) {
        const std::string ls_file = listing.item(i);
        ops.start_unit(UnitKind::script, unit_text_script(ls_file));
        if (!ScriptRun{sqlca, ops, progress, ls_file, outcome}.run(ls_sql_dir / listing.file_name(i))) return outcome;
    }
    show_closing_message(ops, outcome.failed_batches);
    return outcome;
}
