#include "procpack/builder.h"

#include "procpack/package_format.h"
#include "procpack/procpack_texts.h"
#include "runtime/app_texts.h"
#include "runtime/files.h"
#include "runtime/list_box.h"
#include "runtime/operator_services.h"

std::string builder_source_directory(const std::string& is_runpath) {
#ifdef _WIN32
    (void)is_runpath;
    return "e:\\G\\vantrel\\sql\\pr_tr\\";
#else
    return is_runpath + "pr_tr" + path_separator();
#endif
}

bool build_package(OperatorServices& ops, ListBox& listing, const std::string& ls_sql_dir,
                   const std::string& ls_out_file) {
    listing.fill_from_directory(ls_sql_dir, "*.sql");
    if (!directory_exists(ls_sql_dir)) {
        ops.message_box(gs_appname(), procpack_texts().script_dir_missing + ls_sql_dir);
        return false;
    }
    std::string ls_target;
    for (int i = 1; i <= listing.count(); ++i) {
        const std::string ls_file = listing.item(i);
        std::string ls_source;
        if (!read_whole_file(ls_sql_dir + ls_file, ls_source)) {
            ops.message_box(gs_appname(), procpack_texts().script_unreadable + ls_file);
            return false;
        }
        append_entry(ls_target, ls_file, ls_source);
    }
    ls_target += kPackageEnd;
    if (!replace_file(ls_out_file, ls_target)) {
        ops.message_box(gs_appname(), procpack_texts().package_unwritable + ls_out_file);
        return false;
    }
    return true;
}

bool pack_developer_scripts(OperatorServices& ops, ListBox& listing, const std::string& is_runpath) {
    const BusyPointer busy(ops);
    return build_package(ops, listing, builder_source_directory(is_runpath), is_runpath + "db.dat");
}
