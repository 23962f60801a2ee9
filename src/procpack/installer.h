#pragma once

#include <string>

class OperatorServices;
class Session;

enum class InstallOutcome {
    installed,        // every entry handled; "更新成功！" shown
    package_missing,  // no package file
    package_damaged,  // the package does not split into entries
    create_failed,    // a create statement failed; later entries untouched
};

// The procedure installer: under the busy pointer, drops and recreates every
// procedure and trigger of the package `package_path` that is meant for the
// session's kind of server, in package order. An entry whose create text
// cannot be prepared is reported and passed over; the first failed create
// ends the run.
InstallOutcome install_package(Session& sqlca, OperatorServices& ops, const std::string& package_path);
