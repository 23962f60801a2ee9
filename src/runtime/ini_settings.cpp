#include "runtime/ini_settings.h"

#include "runtime/ascii_text.h"
#include "runtime/codepage.h"

#include <ini.h>


namespace {

std::string ansi_value(const std::string& value) {
    std::string ansi;
    if (!try_to_ansi(value, ansi)) ansi = value;
    return ansi;
}

int keep_top_level_value(void* user, const char* section, const char* name, const char* value) {
    if (section[0] != '\0') return 1;
    auto& values = *static_cast<std::map<std::string, std::string>*>(user);
    values[upper_ascii(name)] = value;
    return 1;
}

}  // namespace

IniSettings::IniSettings(const std::filesystem::path& file) {
    // A line the parser cannot read is skipped; the other values stand.
    ini_parse(file.c_str(), keep_top_level_value, &values_);
}

const std::string* IniSettings::find(const std::string& name) const {
    const auto it = values_.find(upper_ascii(name));
    return it == values_.end() ? nullptr : &it->second;
}

bool IniSettings::read(const std::string& name, std::string& target) const {
    const std::string* value = find(name);
    if (value == nullptr) return false;
    target = ansi_value(*value);
    return true;
}

bool IniSettings::read_path(const std::string& name, std::filesystem::path& target) const {
    const std::string* value = find(name);
    if (value == nullptr) return false;
    target = std::filesystem::path(*value);
    return true;
}
