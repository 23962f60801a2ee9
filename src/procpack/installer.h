#pragma once

#include "procpack/script_dir_rebuild.h"

#include <filesystem>
#include <optional>
#include <string>

class OperatorServices;
class Session;

enum class InstallOutcome {
    installed,         // every entry meant for the kind installed
    entries_rejected,  // every entry handled, but some refused (" 语法错误！"), not installed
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
// more. Once every entry is handled, the last message says "更新成功！" only
// when everything of the click went through: every entry installed and, when
// `rebuild_before` tells of the script-directory rebuild earlier in the same
// click, every script of it read and every batch accepted. Otherwise it says,
// with a failure's beep, that the update did not complete and what did not.
InstallOutcome install_package(Session& sqlca, OperatorServices& ops, const std::filesystem::path& package_path,
                               const std::optional<RebuildOutcome>& rebuild_before = std::nullopt);

// How many entries of the package `package_path` install_package would run
// for a server of kind `dbms`; 0 for a package that is missing or damaged.
// Reads only the file.
int count_package_entries(const std::filesystem::path& package_path, const std::string& dbms);
