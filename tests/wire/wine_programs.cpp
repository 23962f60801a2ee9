/*
 * Helpers that run Windows programs under Wine by placing the script named in DBUP_WINE_RUN in
 * front of each command, and that add or delete the retail software's values in the registry's
 * 32-bit view with reg.exe.
 */
#include "wine_programs.h"

#include <cstdlib>

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::vector<std::string> windows_command(std::vector<std::string> program_and_arguments) {
    // When the variable is unset, the command's first element is an empty string.
    program_and_arguments.insert(program_and_arguments.begin(), environment("DBUP_WINE_RUN"));
    return program_and_arguments;
}

ProcessResult run_windows(const std::filesystem::path& directory, const std::vector<std::string>& program_and_arguments) {
    return run_process(windows_command(program_and_arguments),
                       ProcessSetup{.directory = directory, .environment = {}, .output = {}});
}

std::string windows_path(const std::filesystem::path& path) {
    // For example, /tmp/x/a becomes Z:\tmp\x\a.
    std::string out = "Z:" + path.string();
    for (char& c : out) c = c == '/' ? '\\' : c;
    return out;
}

ProcessResult set_setting(const std::filesystem::path& directory, const std::string& name, const std::string& utf8_value) {
    // /f overwrites an existing value without prompting, and /reg:32 writes to the 32-bit view.
    return run_windows(directory,
                       {"reg", "add", "HKLM\\SOFTWARE\\vantrel", "/v", name, "/t", "REG_SZ", "/d", utf8_value, "/f", "/reg:32"});
}

ProcessResult delete_setting(const std::filesystem::path& directory, const std::string& name) {
    return run_windows(directory, {"reg", "delete", "HKLM\\SOFTWARE\\vantrel", "/v", name, "/f", "/reg:32"});
}
