#pragma once

#include <string>

// The operator-facing texts of the connection, as ANSI (GBK) bytes converted
// once from their UTF-8 literals.
struct SessionTexts {
    std::string connect_failed_prefix;  // "不能连接到数据库！(错误信息：", then the driver's text and ")"

    // In place of the driver's text when the DATABASE setting holds a
    // character that GBK cannot hold; `shown` is the value as the screen
    // takes it, and the rest is ASCII, so that the command says the same.
    std::string database_outside_gbk(const std::string& shown) const;
};

const SessionTexts& session_texts();
