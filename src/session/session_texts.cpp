#include "session/session_texts.h"

#include "runtime/codepage.h"

const SessionTexts& session_texts() {
    static const SessionTexts texts{
        .connect_failed_prefix = to_ansi("不能连接到数据库！(错误信息："),
    };
    return texts;
}
