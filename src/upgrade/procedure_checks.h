#pragma once

#include "procpack/package_format.h"
#include "upgrade/schema_checks.h"

#include <string>
#include <string_view>
#include <vector>

class StepCatalogue;

// The checks of the procedures and triggers that an upgrade rebuilds. Each
// object is named as the create statement of its script names it (see
// created_object), not after the script's file: a script without such a
// statement (a function, a view) gives no check.

// For each entry of the package meant for servers of kind `dbms`, in package
// order: its object exists and is encrypted, as the installer creates it.
std::vector<SchemaCheck> package_checks(const std::vector<EntryView>& entries, std::string_view dbms);

// For each batch of one script of the installed script directory that
// creates a procedure or trigger: the object exists. The rebuild of
// `catalogue` creates them as the scripts say, not encrypted.
std::vector<SchemaCheck> script_checks(const StepCatalogue& catalogue, const std::string& script_name,
                                       std::string_view script);
