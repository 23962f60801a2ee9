#pragma once

#include <string>

// The operator-facing texts of the window, as ANSI (GBK) bytes converted once
// from their UTF-8 literals.
struct WindowTexts {
    std::string cannot_connect;  // "不能连接到数据库"
};

const WindowTexts& window_texts();
