#pragma once

#include <string>

// The operator-facing texts of the schema upgrade, as ANSI (GBK) bytes
// converted once from their UTF-8 literals.
struct UpgradeTexts {
    std::string interrupted;               // "数据库升级程序不全，升级操作被中断。重新升级一次"
    std::string marker_unreadable_prefix;  // "读取数据库版本失败，升级操作被中断。(错误信息：", then the server's text and ")"
};

const UpgradeTexts& upgrade_texts();
