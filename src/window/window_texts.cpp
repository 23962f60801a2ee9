#include "window/window_texts.h"

#include "runtime/codepage.h"

const WindowTexts& window_texts() {
    static const WindowTexts texts{
        .cannot_connect = to_ansi("不能连接到数据库"),
    };
    return texts;
}
