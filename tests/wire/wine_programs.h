#pragma once

#include <filesystem>
#include <string>

// Programs of the Windows build run from a Linux test under Wine, in the
// prefix that WINEPREFIX names, through the script that DBUP_WINE_RUN names
// (tests/win32/wine_run.sh). The Windows build's tests set both.

struct WineOutcome {
    int exit_status = -1;  // 124 when it ran out of time; -1 when it did not exit
    std::string output;    // standard output and error, as the program wrote them
};

// The value of an environment variable; empty when it is not set.
std::string environment(const char* name);

std::string shell_quoted(const std::string& argument);

// Runs `program_and_arguments` (quoted for the shell) under Wine in
// `directory`, for at most two minutes.
WineOutcome run_windows(const std::filesystem::path& directory, const std::string& program_and_arguments);

// The same shell command, ready to run in the background.
std::string windows_command(const std::filesystem::path& directory, const std::string& program_and_arguments);

// The Wine prefix sees the Linux file system as drive Z:.
std::string windows_path(const std::filesystem::path& path);

// Sets a string value under HKEY_LOCAL_MACHINE\SOFTWARE\vantrel, in the
// 32-bit view where the 32-bit retail software writes it.
WineOutcome set_setting(const std::filesystem::path& directory, const std::string& name, const std::string& utf8_value);
