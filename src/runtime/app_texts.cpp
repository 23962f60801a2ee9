/*
 * Each accessor keeps its converted text in a function-local static, so every caller gets the same
 * reference, valid until the program ends.
 */
#include "runtime/app_texts.h"

#include "runtime/codepage.h"

const std::string& gs_appname() {
    // C++ runs this initialization once, even when threads call at the same time; to_ansi writes
    // '?' for any character GBK cannot hold.
    static const std::string text = to_ansi("Corvane商业管理软件");
    return text;
}

const std::string& text_notice_title() {
    static const std::string text = to_ansi("提示");
    return text;
}

const std::string& text_connection_lost_prefix() {
    static const std::string text = to_ansi("与数据库的连接已断开，升级没有完成，请重新运行本程序。(错误信息：");
    return text;
}
