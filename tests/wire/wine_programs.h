#pragma once

#include "dbupgrade_process.h"

#include <filesystem>
#include <string>
#include <vector>

// Programs of the Windows build run from a Linux test under Wine, in the
// prefix that WINEPREFIX names, through the script that DBUP_WINE_RUN names
// (tests/win32/wine_run.sh). The Windows build's tests set both.

// The value of an environment variable; empty when it is not set.
std::string environment(const char* name);

// `program_and_arguments` under Wine, as the command to run.
std::vector<std::string> windows_command(std::vector<std::string> program_and_arguments);

// Runs it in `directory` and waits for it (run_process).
ProcessResult run_windows(const std::filesystem::path& directory, const std::vector<std::string>& program_and_arguments);

// The Wine prefix sees the Linux file system as drive Z:.
std::string windows_path(const std::filesystem::path& path);

// Sets a string value under HKEY_LOCAL_MACHINE\SOFTWARE\vantrel, in the
// 32-bit view where the 32-bit retail software writes it.
ProcessResult set_setting(const std::filesystem::path& directory, const std::string& name, const std::string& utf8_value);

// Removes that value, as a store computer whose retail software never wrote it.
ProcessResult delete_setting(const std::filesystem::path& directory, const std::string& name);
