#include "runtime/ini_settings.h"

#include "runtime/ascii_text.h"
#include "runtime/codepage.h"

#include <ini.h>


namespace {

std::string ansi_value(const char* value) {
    std::string ansi;
    if (!try_to_ansi(value, ansi)) ansi = value;
    return ansi;
}

int keep_top_level_value(void* user, const char* section, const char* name, const char* value) {
    if (section[0] != '\0') return 1;
    auto& values = *static_cast<std::map<std::string, std::string>*>(user);
    values[upper_ascii(name)] = ansi_value(value);
    return 1;
}

}  // namespace

IniSettings::IniSettings(const std::string& file) {
    // A line the parser cannot read is skipped; the other values stand.
    ini_parse(file.c_str(), keep_top_level_value, &values_);
}

bool IniSettings::read(const std::string& name, std::string& target) const {
    const auto it = values_.find(upper_ascii(name));
    if (it == values_.end()) return false;
    target = it->second;
    return true;
}
