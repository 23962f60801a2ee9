#include "procpack/procpack_texts.h"

#include "runtime/codepage.h"

const std::string& text_package_incomplete() {
    static const std::string text = to_ansi("数据库升级程序不全，升级操作被中断。");
    return text;
}

const std::string& text_package_damaged() {
    static const std::string text = to_ansi("db.dat 文件已损坏，升级操作被中断。");
    return text;
}

const std::string& text_syntax_error_suffix() {
    static const std::string text = to_ansi(" 语法错误！");
    return text;
}

const std::string& text_update_failed_prefix() {
    static const std::string text = to_ansi("更新") + to_ansi("失败！(错误信息：");
    return text;
}

const std::string& text_update_succeeded() {
    static const std::string text = to_ansi("更新成功！");
    return text;
}

const std::string& text_script_dir_missing() {
    static const std::string text = to_ansi("找不到脚本目录：");
    return text;
}

const std::string& text_script_dir_unreadable() {
    static const std::string text = to_ansi("无法读取脚本目录：");
    return text;
}

const std::string& text_script_dir_empty() {
    static const std::string text = to_ansi("脚本目录中没有脚本文件：");
    return text;
}

const std::string& text_package_unwritable() {
    static const std::string text = to_ansi("无法写入文件：");
    return text;
}

const std::string& text_reason_separator() {
    static const std::string text = to_ansi("脚本或文件名含有包文件的分隔符");
    return text;
}

const std::string& text_reason_name_not_gbk() {
    static const std::string text = to_ansi("文件名无法用 GBK 表示");
    return text;
}

const std::string& text_reason_unreadable() {
    static const std::string text = to_ansi("文件无法读取");
    return text;
}

const std::string& text_reason_nul_byte() {
    static const std::string text = to_ansi("脚本或文件名含有 NUL 字节");
    return text;
}

std::string text_cannot_pack(const std::string& ls_file, const std::string& reason) {
    static const std::string prefix = to_ansi("无法打包：");
    static const std::string colon = to_ansi("：");
    return prefix + ls_file + colon + reason;
}
