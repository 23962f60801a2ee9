#pragma once

#include "runtime/settings.h"

#include <filesystem>
#include <memory>

// The settings of this computer: the INI file `file` when one is named
// (runtime/ini_settings.h), on every platform. Otherwise, on Windows,
// HKEY_LOCAL_MACHINE\SOFTWARE\vantrel through its 32-bit view; elsewhere the
// file named by VANTREL_SETTINGS, else /etc/vantrel/settings.ini. A store
// that cannot be read says so through problem(), and its values read as
// missing. Values are ANSI (GBK) text.
std::unique_ptr<Settings> open_settings(const std::filesystem::path& file = {});

// The INI file that open_settings() reads when given no file (empty on Windows).
std::filesystem::path default_settings_file();
