#pragma once

#include "runtime/settings.h"

#include <string>

// Settings from the string values of a key under HKEY_LOCAL_MACHINE, read
// through the registry's 32-bit view, where the 32-bit retail software keeps
// them. Windows only.
class RegistrySettings : public Settings {
public:
    explicit RegistrySettings(std::string key_path);

    // Values come through the wide entry point and become GBK with code
    // page 936, whatever the system code page is.
    bool read(const std::string& name, std::string& target) const override;
    // Through the wide entry point: a path holds whatever characters Windows allows.
    bool read_path(const std::string& name, std::filesystem::path& target) const override;
    // The key, when it cannot be opened for reading.
    std::string problem() const override;
    // The key that holds the value.
    std::string origin(const std::string& name) const override;

private:
    std::string key_path_;
};
