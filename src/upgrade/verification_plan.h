#pragma once

#include "upgrade/schema_checks.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class StepCatalogue;

// What a verification of the database asks, and what it could not read.
struct VerificationPlan {
    std::vector<SchemaCheck> checks;
    // Files whose objects go unchecked because they could not be read, one
    // line each ("package ... not found"); English, paths as GBK text.
    std::vector<std::string> problems;
};

// The checks in the order the upgrade makes their objects: those of
// `catalogue` (expected_schema_checks), then the procedures of each script of
// `script_dir` in name order (none when it is empty: there is no script
// directory), then those of the package at `package_path` meant for servers
// of kind `dbms` (none when it is empty: the run installs no package).
VerificationPlan plan_verification(const StepCatalogue& catalogue, const std::filesystem::path& script_dir,
                                   const std::filesystem::path& package_path, std::string_view dbms);
