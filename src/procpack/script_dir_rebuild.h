#pragma once

#include <string>

class ListBox;
class OperatorServices;
class Session;
class Settings;

// The installed script directory: PATH + separator + "32k" + separator. On
// Windows a missing PATH leaves the built-in E:\g\vantrel\db_upgrade\32k\ in
// its place; elsewhere a missing or empty PATH means there is no script
// directory, and the result is empty.
std::string script_directory(const Settings& settings);

// Runs every *.sql file of the installed script directory, listed into
// `listing` in name order (letter case ignored), batch by batch on `sqlca`.
// Each file puts its name at the top of `progress` when it starts, a line
// "<file> 失败：<server text>" for each failed batch, and "<file>完成" when it
// ends. Closes with a message that says whether every batch succeeded.
// Returns the number of failed batches; a file that cannot be read counts as one.
int rebuild_from_script_dir(Session& sqlca, OperatorServices& ops, const Settings& settings, ListBox& listing,
                            ListBox& progress);
