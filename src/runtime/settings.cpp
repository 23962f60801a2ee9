/*
 * Provides the default read_path and origin: the path is built from the GBK text that read
 * returns.
 */
#include "runtime/settings.h"

#include "runtime/files.h"

bool Settings::read_path(const std::string& name, std::filesystem::path& target) const {
    std::string ansi;
    if (!read(name, ansi)) return false;
    target = path_from_ansi(ansi);
    return true;
}

std::string Settings::origin(const std::string&) const { return "the settings"; }
