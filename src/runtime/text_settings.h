#pragma once

#include "runtime/settings.h"

#include <filesystem>
#include <string>

// Settings held as the text they were written in (a file, the command line):
// UTF-8, or on Linux perhaps bytes that are not UTF-8, which are taken as GBK.
class TextSettings : public Settings {
public:
    // Values are ANSI (GBK): UTF-8 text is converted; text that is not UTF-8
    // is taken as GBK already and passed through.
    bool read(const std::string& name, std::string& target) const override;
    // The UTF-8 text as a path, which names files in any character the file
    // system allows; text that is not UTF-8 is GBK, as read() takes it.
    bool read_path(const std::string& name, std::filesystem::path& target) const override;

protected:
    // The value as written; null when it is missing.
    virtual const std::string* text(const std::string& name) const = 0;
};
