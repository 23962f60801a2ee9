#pragma once

#include "runtime/settings.h"

#include <filesystem>
#include <map>
#include <string>

// Settings from an INI file whose keys stand at the top, before any section
// ("SERVERNAME=shop,1433"). Keys in sections are not settings. Names match
// without regard to ASCII letter case, as registry value names do. The file
// is read once, on construction; a missing or unreadable file reads as all
// values missing.
class IniSettings : public Settings {
public:
    explicit IniSettings(const std::filesystem::path& file);

    // Values are ANSI (GBK): UTF-8 text is converted; text that is not UTF-8
    // is taken as GBK already and passed through.
    bool read(const std::string& name, std::string& target) const override;
    // The value's bytes as they stand in the file, which name files as the
    // file system does.
    bool read_path(const std::string& name, std::filesystem::path& target) const override;

private:
    const std::string* find(const std::string& name) const;

    std::map<std::string, std::string> values_;  // as written in the file
};
