/*
 * Builds the progress text of each unit kind by joining fixed phrases, converted to ANSI, with
 * names and numbers. The names are already ANSI.
 */
#include "runtime/unit_texts.h"

#include "runtime/codepage.h"

namespace {

// Each phrase is converted from its UTF-8 literal once, when texts() is first called; every later
// call returns the same object.
struct UnitTexts {
    std::string connect = to_ansi("正在连接数据库 ");
    std::string database_open = to_ansi("（数据库 ");
    std::string database_close = to_ansi("）");
    std::string step = to_ansi("升级步骤 ");
    std::string statement_number = to_ansi("：第 ");
    std::string statement_suffix = to_ansi(" 条语句");
    std::string script = to_ansi("重建脚本 ");
    std::string entry = to_ansi("安装 ");
    std::string elapsed = to_ansi("（已用 ");
    std::string seconds = to_ansi(" 秒）");
};

const UnitTexts& texts() {
    static const UnitTexts once;
    return once;
}

}  // namespace

std::string unit_text_connect(const std::string& server, const std::string& database) {
    // Without a database, the bracketed part is left out and the text ends at the server name.
    if (database.empty()) return texts().connect + server;
    return texts().connect + server + texts().database_open + database + texts().database_close;
}

// Both numbers appear as plain decimals: step "X", i=3, n=12 gives the step phrase, X, then "3/12"
// between the number phrases.
std::string unit_text_statement(const std::string& step, int i, int n) {
    return texts().step + step + texts().statement_number + std::to_string(i) + "/" + std::to_string(n) +
           texts().statement_suffix;
}

std::string unit_text_script(const std::string& name) { return texts().script + name; }

std::string unit_text_entry(const std::string& name) { return texts().entry + name; }

// The number of seconds is written in decimal between the two phrases, with no rounding.
std::string elapsed_text(long long seconds) { return texts().elapsed + std::to_string(seconds) + texts().seconds; }
