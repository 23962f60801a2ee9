#pragma once

#include "procpack/script_problems.h"

#include <filesystem>
#include <string>
#include <vector>

class ListBox;
class OperatorServices;

// A packed script that the installer will refuse or garble.
struct ScriptWarning {
    std::string name;  // the entry's name, ANSI
    std::vector<ScriptProblem> problems;
};

// The developers' script directory that the builder packs: on Windows the
// fixed "e:\G\vantrel\sql\pr_tr\", elsewhere pr_tr under the run directory.
std::filesystem::path builder_source_directory(const std::filesystem::path& is_runpath);

// Packs every "*.sql" entry of `ls_sql_dir` but directories into the package
// `ls_out_file`, in the order of `listing`, which
// is filled from the directory first. The package is built in memory and
// written only when the package reader splits it back into exactly the
// scripts and names that went in. Otherwise (a directory, FIFO, device or
// socket where the package goes, checked before anything else; the directory
// missing, unlisted or without scripts; a "*.sql" entry whose name has no GBK
// form, that cannot be read (a FIFO, a device, a link that leads nowhere),
// holds a NUL byte or clashes with the package's markers; the package not
// writable) a message under gs_appname says why, the old package stays byte
// for byte, and the result is false.
bool build_package(OperatorServices& ops, ListBox& listing, const std::filesystem::path& ls_sql_dir,
                   const std::filesystem::path& ls_out_file);

// Each entry of the package `package_path` that the installer would refuse or
// garble (script_problems), in package order, whatever kind of server it is
// meant for; none for a package that cannot be read or split. Reads only the file.
std::vector<ScriptWarning> packed_script_warnings(const std::filesystem::path& package_path);

// What the developers' button does: under the busy pointer, packs the
// developers' script directory into "db.dat" of the run directory, listing
// the scripts in `listing`. The scripts go in byte for byte all the same;
// each problem of a packed script is a line "<name> 警告：<problem>" at the
// top of `progress`, and a last line there says how many scripts have one.
bool pack_developer_scripts(OperatorServices& ops, ListBox& listing, ListBox& progress,
                            const std::filesystem::path& is_runpath);
