#include "upgrade/upgrade_texts.h"

#include "runtime/codepage.h"

const UpgradeTexts& upgrade_texts() {
    static const UpgradeTexts texts{
        .interrupted = to_ansi("数据库升级程序不全，升级操作被中断。重新升级一次"),
        .marker_unreadable_prefix = to_ansi("读取数据库版本失败，升级操作被中断。(错误信息："),
    };
    return texts;
}
