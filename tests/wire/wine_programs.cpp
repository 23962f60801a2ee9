#include "wine_programs.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string shell_quoted(const std::string& argument) {
    std::string out = "'";
    for (const char c : argument) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string windows_command(const std::filesystem::path& directory, const std::string& program_and_arguments) {
    return "cd " + shell_quoted(directory.string()) + " && exec timeout 120 " + shell_quoted(environment("DBUP_WINE_RUN")) +
           " " + program_and_arguments;
}

WineOutcome run_windows(const std::filesystem::path& directory, const std::string& program_and_arguments) {
    const std::string command = "(" + windows_command(directory, program_and_arguments) + ") </dev/null 2>&1";
    WineOutcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return outcome;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) outcome.output.append(buffer.data(), got);
    const int status = ::pclose(pipe);
    outcome.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

std::string windows_path(const std::filesystem::path& path) {
    std::string out = "Z:" + path.string();
    for (char& c : out) c = c == '/' ? '\\' : c;
    return out;
}

WineOutcome set_setting(const std::filesystem::path& directory, const std::string& name, const std::string& utf8_value) {
    return run_windows(directory, "reg add 'HKLM\\SOFTWARE\\vantrel' /v " + name + " /t REG_SZ /d " +
                                      shell_quoted(utf8_value) + " /f /reg:32");
}
