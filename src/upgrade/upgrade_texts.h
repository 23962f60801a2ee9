#pragma once

#include <string>

// The operator-facing texts of the schema upgrade, as ANSI (GBK) bytes
// converted once from their UTF-8 literals.
struct UpgradeTexts {
    std::string interrupted;               // "数据库升级程序不全，升级操作被中断。重新升级一次"
    std::string marker_unreadable_prefix;  // "读取数据库版本失败，升级操作被中断。(错误信息：", then the server's text and ")"
    std::string lock_held;                 // "另一台电脑正在升级此数据库，请等它完成后再运行本程序。"
    std::string lock_not_taken;            // "未能锁定数据库，继续升级", a progress line
    std::string backup_failed_prefix;      // "备份数据库失败，升级操作没有进行。(错误信息：", then the server's text and ")"
};

const UpgradeTexts& upgrade_texts();
