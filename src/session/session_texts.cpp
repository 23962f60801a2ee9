/*
 * Holds the connection's operator texts. The prefix is converted to ANSI once, on the first call;
 * the GBK message is ASCII around the shown name.
 */
#include "session/session_texts.h"

#include "runtime/codepage.h"

const SessionTexts& session_texts() {
    static const SessionTexts texts{
        .connect_failed_prefix = to_ansi("不能连接到数据库！(错误信息："),
    };
    return texts;
}

std::string SessionTexts::database_outside_gbk(const std::string& shown) const {
    return "the database name '" + shown + "' of the settings holds a character that GBK cannot hold";
}
