#pragma once

#include <filesystem>
#include <string>

// The retail software's settings (SERVERNAME, DATABASE, PATH, ODBC_DRIVER).
class Settings {
public:
    virtual ~Settings() = default;
    // A missing value leaves `target` unchanged and returns false. The value
    // as ANSI (GBK) text.
    virtual bool read(const std::string& name, std::string& target) const = 0;
    // The same value as a path in the platform's own form, so that a folder
    // named in characters that GBK lacks is still found, and a value that
    // must not change (the database name) can be seen whole. By default the
    // GBK text converted; a store that holds more than GBK gives the value itself.
    virtual bool read_path(const std::string& name, std::filesystem::path& target) const;

    // Why the store cannot be used at all (a file that cannot be read or holds
    // a line that says nothing certain, a registry key that is not there), as
    // ANSI text that names the store; empty when it can. Its values then read
    // as missing.
    virtual std::string problem() const { return {}; }
    // Where the value `name` is kept, or would be, for a message about it
    // ("settings file '/etc/vantrel/settings.ini', line 2"); ANSI.
    virtual std::string origin(const std::string& name) const;
};
