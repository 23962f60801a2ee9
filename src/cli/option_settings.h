#pragma once

#include "runtime/text_settings.h"

#include <map>
#include <string>
#include <string_view>

// The settings given on the command line, in place of a settings file or the
// registry: --server, --database, --path and --odbc-driver, each naming one
// value. Arguments are the bytes given on Linux and UTF-8 on Windows.
class OptionSettings : public TextSettings {
public:
    struct Option {
        std::string_view option;  // "--server"
        std::string_view name;    // "SERVERNAME"
    };
    static constexpr Option kOptions[] = {
        {"--server", "SERVERNAME"}, {"--database", "DATABASE"}, {"--path", "PATH"}, {"--odbc-driver", "ODBC_DRIVER"}};

    // `given` by option ("--server"); options not among kOptions are passed over.
    explicit OptionSettings(const std::map<std::string, std::string, std::less<>>& given);

    // The option that gives the value, whether or not it was given.
    std::string origin(const std::string& name) const override;

protected:
    const std::string* text(const std::string& name) const override;

private:
    std::map<std::string, std::string, std::less<>> values_;  // by setting name
};
