#pragma once

#include <string>

// Texts of the program shared by several subsystems, as ANSI (GBK) bytes.
// Each is converted from its UTF-8 literal once, on first use.

// The title of the message boxes of the connection, the window and the installer.
const std::string& gs_appname();

// The title of the notices of the upgrade steps and the script-directory rebuild.
const std::string& text_notice_title();
