#pragma once

#include "runtime/settings.h"

#include <filesystem>
#include <memory>

// The settings of this computer. Windows: HKEY_LOCAL_MACHINE\SOFTWARE\vantrel
// through its 32-bit view. Elsewhere: the INI file `file`, else the one named
// by VANTREL_SETTINGS, else /etc/vantrel/settings.ini. A missing file or key
// reads as missing values. Values are ANSI (GBK) text.
std::unique_ptr<Settings> open_settings(const std::filesystem::path& file = {});

// The INI file that open_settings() reads when given no file (empty on Windows).
std::filesystem::path default_settings_file();
