#pragma once

#include <string>

// Texts of the program shared by several subsystems, as ANSI (GBK) bytes.
// Each is converted from its UTF-8 literal once, on first use.

// The title of the message boxes of the connection, the window and the installer.
const std::string& gs_appname();

// The title of the notices of the upgrade steps and the script-directory rebuild.
const std::string& text_notice_title();

// "与数据库的连接已断开，升级没有完成，请重新运行本程序。(错误信息：", then the
// driver's text and ")": whichever part of the upgrade meets a lost
// connection tells the operator so.
const std::string& text_connection_lost_prefix();
