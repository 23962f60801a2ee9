#include "procpack/script_dir_rebuild.h"

#include "procpack/procpack_texts.h"
#include "procpack/script_batches.h"
#include "runtime/app_texts.h"
#include "runtime/files.h"
#include "runtime/list_box.h"
#include "runtime/operator_services.h"
#include "runtime/session.h"
#include "runtime/settings.h"

namespace {

// The statements of one script file and where its progress goes.
struct ScriptRun {
    Session& sqlca;
    ListBox& progress;
    const std::string& ls_file;

    void report_failure(const std::string& reason) const {
        progress.insert(1, ls_file + procpack_texts().batch_failed_infix + reason);
    }

    // True when the batch ran; a failure is listed and the next batch still
    // runs, since the scripts are independent procedure definitions.
    bool run_batch(const std::string& ls_sql) const {
        sqlca.execute(ls_sql);
        if (sqlca.sql_code == 0) return true;
        report_failure(sqlca.sql_error_text);
        return false;
    }

    int run_batches(const std::string& script) const {
        int failed = 0;
        for (const std::string& ls_sql : split_script_batches(script))
            if (!run_batch(ls_sql)) ++failed;
        return failed;
    }

    int run(const std::string& ls_sql_dir) const {
        progress.insert(1, ls_file);
        std::string script;
        int failed = 1;
        if (read_whole_file(ls_sql_dir + ls_file, script)) failed = run_batches(script);
        else report_failure(procpack_texts().file_unreadable);
        progress.insert(1, ls_file + procpack_texts().script_done_suffix);
        return failed;
    }
};

void show_closing_message(OperatorServices& ops, int failed) {
    const ProcpackTexts& texts = procpack_texts();
    if (failed == 0) ops.message_box(text_notice_title(), texts.rebuild_succeeded);
    else
        ops.message_box(text_notice_title(),
                        texts.rebuild_finished + std::to_string(failed) + texts.batches_failed_suffix);
}

}  // namespace

std::string script_directory(const Settings& settings) {
    const std::string sep(1, path_separator());
#ifdef _WIN32
    std::string ls_sql_dir = "E:\\g\\vantrel\\db_upgrade\\32k\\";
    settings.read("PATH", ls_sql_dir);
#else
    // Without PATH the join would name /32k/ at the root of the file system.
    std::string ls_sql_dir;
    if (!settings.read("PATH", ls_sql_dir) || ls_sql_dir.empty()) return {};
#endif
    return ls_sql_dir + sep + "32k" + sep;
}

int rebuild_from_script_dir(Session& sqlca, OperatorServices& ops, const Settings& settings, ListBox& listing,
                            ListBox& progress) {
    const std::string ls_sql_dir = script_directory(settings);
    // An empty directory name lists nothing, which also clears the listing.
    listing.fill_from_directory(ls_sql_dir, "*.sql");
    int failed = 0;
    for (int i = 1; i <= listing.count(); ++i) {
        const std::string ls_file = listing.item(i);
        failed += ScriptRun{sqlca, progress, ls_file}.run(ls_sql_dir);
    }
    show_closing_message(ops, failed);
    return failed;
}
