#include "session/settings_check.h"

#include "runtime/ascii_text.h"
#include "runtime/settings.h"

#include <cstdio>
#include <string_view>

namespace {

const char* const kChecked[] = {"SERVERNAME", "DATABASE", "PATH", "ODBC_DRIVER"};

bool is_required(std::string_view name) { return name == "SERVERNAME" || name == "DATABASE"; }

bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// A driver ends a server's name at these, or takes them for braces of its own.
bool ends_server_name(std::string_view name, char c) {
    return name == "SERVERNAME" && std::string_view("{};").find(c) != std::string_view::npos;
}

std::string hex(char c) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned char>(c));
    return text;
}

std::string value_problem(const Settings& settings, const std::string& name) {
    std::string value;
    const bool found = settings.read(name, value);
    if (is_required(name) && trim_spaces(value).empty()) return name + (found ? " is empty" : " is missing");
    // GBK character by character: the trail byte of a Chinese character may
    // be '{' or '}', and is no brace.
    for (size_t at = 0; at < value.size(); at += gbk_character_length(value, at)) {
        if (gbk_character_length(value, at) == 2) continue;
        if (is_control(value[at])) return name + " holds the control character " + hex(value[at]);
        if (ends_server_name(name, value[at]))
            return name + " holds '" + value[at] + "', which the ODBC driver cannot take in a server's name";
    }
    return {};
}

}  // namespace

std::string connection_settings_problem(const Settings& settings) {
    if (std::string problem = settings.problem(); !problem.empty()) return problem;
    for (const char* name : kChecked)
        if (const std::string problem = value_problem(settings, name); !problem.empty())
            return settings.origin(name) + ": " + problem;
    return {};
}
