#pragma once

#include <optional>
#include <string>
#include <string_view>

class OperatorServices;
class Session;

// A full backup of the working database to a file of the server, taken before
// the upgrade changes anything.

// The server's version, as SERVERPROPERTY('ProductVersion') gives it ("8.00.2039").
inline constexpr const char* kProductVersionQuery = "select convert(nvarchar(128), SERVERPROPERTY('ProductVersion'))";

// The backup path as the statement carries it (ANSI, GBK), from its UTF-8
// form. False when it is empty or holds a character that GBK lacks: the
// server would be asked for another file than the one named.
bool backup_path_to_ansi(std::string_view utf8_path, std::string& ansi_path);

// BACKUP DATABASE [database] TO DISK = N'path' WITH ...: COPY_ONLY, INIT from
// SQL Server 2005 (version 9) on, so that the store's own backup chain goes on
// undisturbed; plain INIT on SQL Server 2000, which lacks COPY_ONLY, and when
// the version is unknown. All texts ANSI. None when the name or the path
// holds an invalid GBK byte.
std::optional<std::string> backup_statement(std::string_view database, std::string_view ansi_path,
                                            std::string_view product_version);

enum class BackupOutcome {
    backed_up,
    failed,           // the server refused; nothing changed
    connection_lost,  // the connection went during the backup
};

// Asks the server for its version and backs up `sqlca.database` to
// `ansi_path`, a path on the server's file system. On failure tells the
// operator that the upgrade did not run.
BackupOutcome back_up_database(Session& sqlca, OperatorServices& ops, const std::string& ansi_path);
