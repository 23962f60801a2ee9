#pragma once

#include <string>

// The operator-facing texts of the connection, as ANSI (GBK) bytes converted
// once from their UTF-8 literals.
struct SessionTexts {
    std::string connect_failed_prefix;  // "不能连接到数据库！(错误信息：", then the driver's text and ")"
};

const SessionTexts& session_texts();
