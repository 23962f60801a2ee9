#pragma once

#include <string>

// The operator-facing texts of the procedure installer and the package
// builder, as ANSI (GBK) bytes converted once from their UTF-8 literals.
const std::string& text_package_incomplete();     // "数据库升级程序不全，升级操作被中断。"
const std::string& text_package_damaged();        // "db.dat 文件已损坏，升级操作被中断。"
const std::string& text_syntax_error_suffix();    // " 语法错误！", after the entry's name
const std::string& text_update_failed_prefix();   // "更新失败！(错误信息：", then the server's text and ")"
const std::string& text_update_succeeded();       // "更新成功！"
const std::string& text_script_dir_missing();     // "找不到脚本目录：", then the directory
const std::string& text_script_dir_unreadable();  // "无法读取脚本目录：", then the directory
const std::string& text_script_dir_empty();       // "脚本目录中没有脚本文件：", then the directory
const std::string& text_package_unwritable();     // "无法写入文件：", then the package's path

// Why a script file cannot go into the package.
const std::string& text_reason_separator();       // "脚本或文件名含有包文件的分隔符"
const std::string& text_reason_name_not_gbk();    // "文件名无法用 GBK 表示"
const std::string& text_reason_unreadable();      // "文件无法读取"
const std::string& text_reason_nul_byte();        // "脚本或文件名含有 NUL 字节"
// "无法打包：" + the file's name + "：" + the reason.
std::string text_cannot_pack(const std::string& ls_file, const std::string& reason);
