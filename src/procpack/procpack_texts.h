#pragma once

#include "procpack/script_problems.h"

#include <string>

// The operator-facing texts of the procedure installer, the package builder
// and the script-directory rebuild, as ANSI (GBK) bytes converted once from
// their UTF-8 literals.
struct ProcpackTexts {
    std::string package_incomplete;    // "数据库升级程序不全，升级操作被中断。"
    std::string package_damaged;       // "db.dat 文件已损坏，升级操作被中断。"
    std::string syntax_error_suffix;   // " 语法错误！", after the entry's name
    std::string update_failed_prefix;  // "更新失败！(错误信息：", then the server's text and ")"
    std::string update_succeeded;      // "更新成功！"
    // The installer's last message when anything of the click did not go
    // through: "更新未全部完成：", then what did not, each part after "，", then "，见前面的消息。".
    std::string update_incomplete_prefix;  // "更新未全部完成："
    std::string entries_not_updated_suffix; // " 个存储过程或触发器没有更新", after a number
    std::string script_batches_failed_suffix; // " 个脚本批处理失败", after a number
    std::string scripts_not_rebuilt;   // "脚本目录的存储过程没有重建"
    std::string part_separator;        // "，"
    std::string see_earlier_messages;  // "，见前面的消息。"
    std::string script_dir_missing;    // "找不到脚本目录：", then the directory
    std::string path_not_set;          // "未设置 PATH", in place of a script directory that no setting names
    std::string script_dir_unreadable; // "无法读取脚本目录：", then the directory
    std::string script_dir_empty;      // "脚本目录中没有脚本文件：", then the directory
    std::string package_unwritable;    // "无法写入文件：", then the package's path
    std::string not_regular_suffix;    // "（不是普通文件）", after that path when a directory, FIFO or device stands there
    std::string batch_failed_infix;    // " 失败：", between a script's name and the server's text
    std::string file_unreadable;       // "无法读取文件", the reason listed for a script that cannot be read
    std::string script_done_suffix;    // "完成", after a script's name
    std::string rebuild_succeeded;     // "存储过程重建成功"
    std::string rebuild_dir_missing;   // "存储过程重建失败：找不到脚本目录"
    std::string rebuild_dir_unreadable; // "存储过程重建失败：无法读取脚本目录"
    std::string rebuild_finished;      // "存储过程重建完成，", then the number of failed batches
    std::string batches_failed_suffix; // " 个批处理失败"
    // Why a script file cannot go into the package.
    std::string reason_separator;      // "脚本或文件名含有包文件的分隔符"
    std::string reason_name_not_gbk;   // "文件名无法用 GBK 表示"
    std::string reason_unreadable;     // "文件无法读取"
    std::string reason_nul_byte;       // "脚本或文件名含有 NUL 字节"
    // What the builder lists for each script that the installer will refuse or garble.
    std::string script_warning_infix;  // " 警告：", between a script's name and the problem
    std::string scripts_with_problems_suffix; // " 个脚本有问题（见下面的行），已照原样打包", after their number
};

const ProcpackTexts& procpack_texts();

// A script's problem as the progress list names it, saying what the installer will do.
const std::string& text_script_problem(ScriptProblem problem);

// "无法打包：" + the file's name + "：" + the reason.
std::string text_cannot_pack(const std::string& ls_file, const std::string& reason);
