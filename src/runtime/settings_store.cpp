/*
 * Chooses the settings store. On Windows the registry key is used unless a file is named, and
 * elsewhere an INI file is used: the named one, or else the default.
 */
#include "runtime/settings_store.h"

#include "runtime/ini_settings.h"

#ifdef _WIN32
#include "runtime/registry_settings.h"
#else
#include <cstdlib>
#endif

std::filesystem::path default_settings_file() {
#ifdef _WIN32
    return {};
#else
    const char* named = std::getenv("VANTREL_SETTINGS");
    // An empty VANTREL_SETTINGS counts as unset, so the fixed path under /etc is used.
    if (named != nullptr && named[0] != '\0') return named;
    return "/etc/vantrel/settings.ini";
#endif
}

std::unique_ptr<Settings> open_settings(const std::filesystem::path& file) {
#ifdef _WIN32
    // The registry is this platform's own store; a file named is read instead.
    if (file.empty()) return std::make_unique<RegistrySettings>("SOFTWARE\\vantrel");
    return std::make_unique<IniSettings>(file);
#else
    return std::make_unique<IniSettings>(file.empty() ? default_settings_file() : file);
#endif
}
