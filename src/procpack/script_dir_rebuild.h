#pragma once

#include <filesystem>

class ListBox;
class OperatorServices;
class Session;
class Settings;

// The installed script directory: PATH + separator + "32k" + separator. On
// Windows a missing PATH leaves the built-in E:\g\vantrel\db_upgrade\32k\ in
// its place; elsewhere a missing or empty PATH means there is no script
// directory, and the result is empty.
std::filesystem::path script_directory(const Settings& settings);

// How the rebuild ended.
struct RebuildOutcome {
    bool directory_found = true;  // there, and listed whole
    // A file that cannot be read or named in GBK counts as one.
    int failed_batches = 0;
    // The rebuild stopped at the batch that lost the connection, after
    // telling the operator; nothing more was sent.
    bool connection_lost = false;

    bool all_rebuilt() const { return directory_found && failed_batches == 0 && !connection_lost; }
};

// How many *.sql files the installed script directory holds, as the rebuild
// would list them; reads only the directory.
int count_scripts(const Settings& settings);

// Runs every *.sql entry of the installed script directory, listed into
// `listing` in name order (letter case ignored), batch by batch on `sqlca`.
// Each file puts its name at the top of `progress` when it starts, a line
// "<file> 失败：<server text>" for each failed batch, and "<file>完成" when it
// ends; a script whose name has no GBK form gets a failure line instead of
// being run, and so does one that cannot be read ("<file> 失败：无法读取文件"):
// a FIFO, a device or a link that leads nowhere is looked at, never opened.
// Directories named *.sql are no scripts. Closes with a message that says whether every batch succeeded. A
// script directory that is not there, or cannot be listed, is named in
// `progress` and the closing message says that the rebuild failed.
RebuildOutcome rebuild_from_script_dir(Session& sqlca, OperatorServices& ops, const Settings& settings,
                                       ListBox& listing, ListBox& progress);
