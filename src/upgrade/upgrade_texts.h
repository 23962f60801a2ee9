#pragma once

#include <string>

// The operator-facing texts of the schema upgrade, as ANSI (GBK) bytes
// converted once from their UTF-8 literals.
struct UpgradeTexts {
    std::string interrupted;  // "数据库升级程序不全，升级操作被中断。重新升级一次"
};

const UpgradeTexts& upgrade_texts();
