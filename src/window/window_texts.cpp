/*
 * Holds the window's operator texts in one lazily built table, each converted from a UTF-8 literal
 * to the ANSI code page by to_ansi.
 */
#include "window/window_texts.h"

#include "runtime/codepage.h"

const WindowTexts& window_texts() {
    // A function-local static is initialized on the first call and never again, so the to_ansi
    // conversions run once. Every later call returns the same object, whose references stay valid
    // until exit. Designated initializers must follow the member order of WindowTexts, so a new
    // text goes in at the position of its member.
    static const WindowTexts texts{
        .cannot_connect = to_ansi("不能连接到数据库"),
        .upgrade_done = to_ansi("升级完成"),
        .upgrade_locked = to_ansi("没有升级：另一台电脑正在升级此数据库"),
        .upgrade_stopped = to_ansi("升级中断：数据库出错，见前面的消息"),
        .upgrade_interrupted = to_ansi("升级中断：数据库升级程序不全，请重新升级一次"),
        .upgrade_incomplete = to_ansi("升级未全部完成："),
        .install_done = to_ansi("更新完成"),
        .install_incomplete = to_ansi("更新未全部完成："),
        .entries_not_installed = to_ansi(" 个存储过程或触发器没有更新"),
        .batches_failed = to_ansi(" 个脚本批处理失败"),
        .script_dir_missing = to_ansi("找不到脚本目录"),
        .package_missing = to_ansi("没有 db.dat"),
        .package_damaged = to_ansi("db.dat 已损坏"),
        .create_failed = to_ansi("一个存储过程或触发器更新失败，其后的没有更新"),
        .connection_lost = to_ansi("与数据库的连接已断开"),
        .list_separator = to_ansi("，"),
        .pack_done = to_ansi("打包完成"),
        .pack_failed = to_ansi("打包失败，见前面的消息"),
        .close_refused = to_ansi("正在升级，请等待完成后再退出。"),
    };
    return texts;
}
