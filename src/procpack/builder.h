#pragma once

#include <filesystem>

class ListBox;
class OperatorServices;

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

// What the developers' button does: under the busy pointer, packs the
// developers' script directory into "db.dat" of the run directory, listing
// the scripts in `listing`.
bool pack_developer_scripts(OperatorServices& ops, ListBox& listing, const std::filesystem::path& is_runpath);
