#pragma once

#include "cli/command_arguments.h"
#include "runtime/settings.h"

#include <filesystem>
#include <memory>
#include <string>

// The settings that run, verify and backup connect with: the values given as
// options (--server, --database, --path, --odbc-driver), else the INI file
// of --settings, else this computer's own (VANTREL_SETTINGS, else
// /etc/vantrel/settings.ini; the registry on Windows). Opened once and
// checked before anything is sent.
struct CommandSettings {
    std::filesystem::path file;          // the INI file read; empty for options and the registry
    std::unique_ptr<Settings> settings;  // null when they could not be opened (see `problem`)
    std::string problem;                 // for the terminal: why they cannot be used; empty when they can
};

// From the options that `parsed` holds. Refused: --settings together with a
// value option; a settings file that is missing or not a regular file (never
// opened then, so that a FIFO cannot hold the command); everything that
// connection_settings_problem() and database_outside_gbk() refuse.
CommandSettings command_settings(const ParsedArguments& parsed);
