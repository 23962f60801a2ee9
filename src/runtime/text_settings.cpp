/*
 * Turns values stored as written text into GBK text or paths, both through text().
 */
#include "runtime/text_settings.h"

#include "runtime/codepage.h"

bool TextSettings::read(const std::string& name, std::string& target) const {
    const std::string* value = text(name);
    if (value == nullptr) return false;
    // When try_to_ansi fails, the bytes pass through unchanged as GBK.
    if (!try_to_ansi(*value, target)) target = *value;
    return true;
}

bool TextSettings::read_path(const std::string& name, std::filesystem::path& target) const {
    const std::string* value = text(name);
    if (value == nullptr) return false;
    if (!is_utf8(*value)) return Settings::read_path(name, target);
    // Passing through u8string makes the path read the bytes as UTF-8, whatever the locale.
    target = std::filesystem::path(std::u8string(value->begin(), value->end()));
    return true;
}
