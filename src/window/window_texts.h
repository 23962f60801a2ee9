#pragma once

#include <string>

// The operator-facing texts of the window, as ANSI (GBK) bytes converted once
// from their UTF-8 literals.
struct WindowTexts {
    std::string cannot_connect;  // "不能连接到数据库"
    // How an action ended, on the status line (action_end.h).
    std::string upgrade_done;
    std::string upgrade_locked;
    std::string upgrade_stopped;
    std::string upgrade_interrupted;
    std::string upgrade_incomplete;  // followed by what did not complete
    std::string install_done;
    std::string install_incomplete;  // followed by what did not complete
    std::string entries_not_installed;  // after a count
    std::string batches_failed;         // after a count
    std::string script_dir_missing;
    std::string package_missing;
    std::string package_damaged;
    std::string create_failed;
    std::string connection_lost;
    std::string list_separator;
    std::string pack_done;
    std::string pack_failed;
    // On the status line when the operator asks to close while an action runs.
    std::string close_refused;
};

const WindowTexts& window_texts();
