#include "upgrade/upgrade_texts.h"

#include "runtime/codepage.h"

const UpgradeTexts& upgrade_texts() {
    static const UpgradeTexts texts{
        .interrupted = to_ansi("数据库升级程序不全，升级操作被中断。重新升级一次"),
    };
    return texts;
}
