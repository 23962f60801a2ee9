#pragma once

#include "procpack/package_format.h"
#include "upgrade/schema_checks.h"

#include <string>
#include <string_view>
#include <vector>

class StepCatalogue;

// The checks of the procedures and triggers that an upgrade rebuilds. Each
// object is named as the create statement of its script names it (see
// created_object), not after the script's file. An entry or script without
// such a statement (a function, a view, a data fix), and an object whose name
// is not exactly GBK text, give a check that cannot be asked
// (SchemaCheck::cannot_ask), so that what goes unchecked is still said.

// For each entry of the package meant for servers of kind `dbms`, in package
// order: its object exists and is encrypted, as the installer creates it.
std::vector<SchemaCheck> package_checks(const std::vector<EntryView>& entries, std::string_view dbms);

// For each batch of one script of the installed script directory that
// creates a procedure or trigger: the object exists; one check that cannot be
// asked when no batch creates one. The rebuild of `catalogue` creates them as
// the scripts say, not encrypted.
std::vector<SchemaCheck> script_checks(const StepCatalogue& catalogue, const std::string& script_name,
                                       std::string_view script);
