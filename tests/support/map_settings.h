#pragma once

#include "runtime/settings.h"

#include <filesystem>
#include <map>
#include <string>

// Settings held in memory, for logic tests: ANSI values, and paths that GBK
// cannot spell (read_path takes `paths` first, else the ANSI value).
class MapSettings : public Settings {
public:
    std::map<std::string, std::string> values;
    std::map<std::string, std::filesystem::path> paths;
    std::string store_problem;  // what problem() says

    bool read(const std::string& name, std::string& target) const override {
        const auto it = values.find(name);
        if (it == values.end()) return false;
        target = it->second;
        return true;
    }

    bool read_path(const std::string& name, std::filesystem::path& target) const override {
        const auto it = paths.find(name);
        if (it == paths.end()) return Settings::read_path(name, target);
        target = it->second;
        return true;
    }

    std::string problem() const override { return store_problem; }
};
