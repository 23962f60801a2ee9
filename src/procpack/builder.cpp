#include "procpack/builder.h"

#include "procpack/mapped_file.h"
#include "procpack/package_format.h"
#include "procpack/procpack_texts.h"
#include "runtime/app_texts.h"
#include "runtime/files.h"
#include "runtime/list_box.h"
#include "runtime/operator_services.h"

#include <vector>

namespace {

bool holds_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

void list_warnings(ListBox& progress, const std::vector<ScriptWarning>& warnings) {
    const ProcpackTexts& texts = procpack_texts();
    for (const ScriptWarning& warning : warnings)
        for (const ScriptProblem problem : warning.problems)
            progress.insert(1, warning.name + texts.script_warning_infix + text_script_problem(problem));
    if (!warnings.empty())
        progress.insert(1, std::to_string(warnings.size()) + texts.scripts_with_problems_suffix);
}

// Lists the scripts of `ls_sql_dir` into `listing`; false, after the message
// that says why, when that list cannot be packed whole.
bool list_scripts(OperatorServices& ops, ListBox& listing, const std::filesystem::path& ls_sql_dir) {
    const ListingReport report = listing.fill_from_directory(ls_sql_dir, "*.sql");
    if (!directory_exists(ls_sql_dir)) {
        ops.message_box(gs_appname(), procpack_texts().script_dir_missing + directory_text(ls_sql_dir));
        return false;
    }
    if (!report.listed) {
        ops.message_box(gs_appname(), procpack_texts().script_dir_unreadable + directory_text(ls_sql_dir));
        return false;
    }
    if (!report.names_without_gbk.empty()) {
        ops.message_box(gs_appname(), text_cannot_pack(report.names_without_gbk.front(), procpack_texts().reason_name_not_gbk));
        return false;
    }
    if (listing.count() == 0) {
        ops.message_box(gs_appname(), procpack_texts().script_dir_empty + directory_text(ls_sql_dir));
        return false;
    }
    return true;
}

// Reads every listed script; false, after the message naming the file, when
// one cannot be read or holds a NUL byte (the package is text without any).
bool read_scripts(OperatorServices& ops, const ListBox& listing, const std::filesystem::path& ls_sql_dir,
                  std::vector<PackageEntry>& entries) {
    for (int i = 1; i <= listing.count(); ++i) {
        PackageEntry entry{listing.item(i), {}};
        if (!read_whole_file(ls_sql_dir / listing.file_name(i), entry.script)) {
            ops.message_box(gs_appname(), text_cannot_pack(entry.name, procpack_texts().reason_unreadable));
            return false;
        }
        if (holds_nul(entry.name) || holds_nul(entry.script)) {
            ops.message_box(gs_appname(), text_cannot_pack(entry.name, procpack_texts().reason_nul_byte));
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

}  // namespace

std::filesystem::path builder_source_directory(const std::filesystem::path& is_runpath) {
#ifdef _WIN32
    (void)is_runpath;
    return L"e:\\G\\vantrel\\sql\\pr_tr\\";
#else
    return is_runpath / "pr_tr" / "";
#endif
}

bool build_package(OperatorServices& ops, ListBox& listing, const std::filesystem::path& ls_sql_dir,
                   const std::filesystem::path& ls_out_file) {
    // Renaming the new package over a device or a FIFO would replace it.
    if (!output_file_problem(ls_out_file).empty()) {
        const ProcpackTexts& texts = procpack_texts();
        ops.message_box(gs_appname(), texts.package_unwritable + path_text(ls_out_file) + texts.not_regular_suffix);
        return false;
    }
    std::vector<PackageEntry> entries;
    if (!list_scripts(ops, listing, ls_sql_dir) || !read_scripts(ops, listing, ls_sql_dir, entries)) return false;
    // The reader ends a name at the first "^^^^" and a body at the first
    // "####", so a script or name holding a marker, or forming one at its
    // edge, would come back cut; the package is split again before it may
    // replace the old one.
    const std::string ls_target = write_package(entries);
    if (const std::size_t lost = first_entry_lost(ls_target, entries); lost < entries.size()) {
        ops.message_box(gs_appname(), text_cannot_pack(entries[lost].name, procpack_texts().reason_separator));
        return false;
    }
    if (!replace_file(ls_out_file, ls_target)) {
        ops.message_box(gs_appname(), procpack_texts().package_unwritable + path_text(ls_out_file));
        return false;
    }
    return true;
}

std::vector<ScriptWarning> packed_script_warnings(const std::filesystem::path& package_path) {
    MappedFile package;
    if (!package.open(package_path)) return {};
    const PackageSplit split = split_package(package.bytes());
    if (split.damaged) return {};
    std::vector<ScriptWarning> warnings;
    for (const EntryView& entry : split.entries) {
        std::vector<ScriptProblem> problems = script_problems(reverse_bytes(entry.reversed_body));
        if (!problems.empty()) warnings.push_back({std::string(entry.name), std::move(problems)});
    }
    return warnings;
}

bool pack_developer_scripts(OperatorServices& ops, ListBox& listing, ListBox& progress,
                            const std::filesystem::path& is_runpath) {
    const BusyPointer busy(ops);
    const std::filesystem::path ls_out_file = is_runpath / "db.dat";
    if (!build_package(ops, listing, builder_source_directory(is_runpath), ls_out_file)) return false;
    list_warnings(progress, packed_script_warnings(ls_out_file));
    return true;
}
