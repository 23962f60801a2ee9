#pragma once

#include <filesystem>
#include <string>

class OperatorServices;
class Session;

enum class InstallOutcome {
    installed,         // every entry meant for the kind installed; "更新成功！" shown
    entries_rejected,  // every entry handled and "更新成功！" shown, but some refused (" 语法错误！"), not installed
    package_missing,   // no package file
    package_damaged,   // the package does not split into entries
    create_failed,     // a create (or its commit) failed and was rolled back; later entries untouched
    connection_lost,   // a statement lost the connection; the operator was told, nothing more was sent
};

// The procedure installer: under the busy pointer, drops and recreates every
// procedure and trigger of the package `package_path` that is meant for the
// session's kind of server, in package order, each entry's drop and create in
// one transaction, with auto-commit off meanwhile (restored as it was found).
// An entry whose create text cannot be prepared is reported and passed over;
// the first failed create is rolled back, keeping the object it was to
// replace, and ends the run; a lost connection ends it too, sending nothing
// more.
InstallOutcome install_package(Session& sqlca, OperatorServices& ops, const std::filesystem::path& package_path);

// How many entries of the package `package_path` install_package would run
// for a server of kind `dbms`; 0 for a package that is missing or damaged.
// Reads only the file.
int count_package_entries(const std::filesystem::path& package_path, const std::string& dbms);
