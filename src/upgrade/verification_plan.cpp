#include "upgrade/verification_plan.h"

#include "procpack/package_format.h"
#include "runtime/files.h"
#include "runtime/list_box.h"
#include "upgrade/procedure_checks.h"

namespace {

void append(std::vector<SchemaCheck>& checks, std::vector<SchemaCheck> more) {
    checks.insert(checks.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

void plan_scripts(const std::string& script_dir, VerificationPlan& plan) {
    ListBox listing;
    const ListingReport listed = listing.fill_from_directory(script_dir, "*.sql");
    if (!listed.listed) plan.problems.push_back("script directory " + script_dir + " cannot be listed");
    for (const std::string& name : listed.names_without_gbk)
        plan.problems.push_back("script " + name + " has a name that GBK cannot hold");
    for (const std::string& name : listing.items()) {
        std::string script;
        if (read_whole_file(script_dir + name, script)) append(plan.checks, script_checks(name, script));
        else plan.problems.push_back("script " + script_dir + name + " cannot be read");
    }
}

void plan_package(const std::string& package_path, std::string_view dbms, VerificationPlan& plan) {
    std::string package;
    if (!file_exists(package_path)) {
        plan.problems.push_back("package " + package_path + " not found");
    } else if (!read_whole_file(package_path, package)) {
        plan.problems.push_back("package " + package_path + " cannot be read");
    } else if (const PackageSplit split = split_package(package); split.damaged) {
        plan.problems.push_back("package " + package_path + " is damaged");
    } else {
        append(plan.checks, package_checks(split.entries, dbms));
    }
}

}  // namespace

VerificationPlan plan_verification(const std::string& script_dir, const std::string& package_path,
                                   std::string_view dbms) {
    VerificationPlan plan{expected_schema_checks(), {}};
    if (!script_dir.empty()) plan_scripts(script_dir, plan);
    if (!package_path.empty()) plan_package(package_path, dbms, plan);
    return plan;
}
