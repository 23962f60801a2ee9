#include "runtime/app_texts.h"

#include "runtime/codepage.h"

const std::string& gs_appname() {
    static const std::string text = to_ansi("Corvane商业管理软件");
    return text;
}

const std::string& text_notice_title() {
    static const std::string text = to_ansi("提示");
    return text;
}
