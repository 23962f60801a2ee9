/*
 * Builds and runs a BACKUP DATABASE statement for the working database, choosing COPY_ONLY by the
 * server's major version. back_up_database reads the version and builds the statement through
 * backup_statement, which quotes both the name and the path. It then reports either the GBK
 * failure or the server's error to the operator.
 */
#include "upgrade/database_backup.h"

#include "runtime/app_texts.h"
#include "runtime/ascii_text.h"
#include "runtime/codepage.h"
#include "runtime/operator_services.h"
#include "runtime/session.h"
#include "runtime/sql_quoting.h"
#include "upgrade/upgrade_texts.h"

#include <charconv>
#include <optional>

namespace {

// SQL Server 2005 is version 9; COPY_ONLY came with it.
constexpr int kFirstVersionWithCopyOnly = 9;

constexpr const char* kNotGbk = "the database name or the backup path holds a byte that is not GBK";

// Parses the leading integer of the trimmed text: "9.00.1399" gives 9 and COPY_ONLY, "8.00.2039"
// gives 8, and an empty or non-numeric text gives false.
bool knows_copy_only(std::string_view product_version) {
    const std::string_view text = trim_spaces(product_version);
    int major = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), major);
    return error == std::errc() && end != text.data() && major >= kFirstVersionWithCopyOnly;
}

}  // namespace

bool backup_path_to_ansi(std::string_view utf8_path, std::string& ansi_path) {
    // An empty path is refused before any conversion; otherwise the result is what try_to_ansi
    // returns.
    return !utf8_path.empty() && try_to_ansi(utf8_path, ansi_path);
}

std::optional<std::string> backup_statement(std::string_view database, std::string_view ansi_path,
                                            std::string_view product_version) {
    const std::optional<std::string> name = bracketed(database);
    const std::optional<std::string> disk = unicode_literal(ansi_path);
    // If either the name or the path cannot be quoted, no statement is built.
    if (!name || !disk) return std::nullopt;
    const char* options = knows_copy_only(product_version) ? " WITH COPY_ONLY, INIT" : " WITH INIT";
    return "BACKUP DATABASE " + *name + " TO DISK = " + *disk + options;
}

BackupOutcome back_up_database(Session& sqlca, OperatorServices& ops, const std::string& ansi_path) {
    std::string product_version;  // stays empty when the query fails: plain INIT works on every version
    sqlca.select_read_only(kProductVersionQuery, product_version);
    const std::optional<std::string> statement = backup_statement(sqlca.database, ansi_path, product_version);
    if (!statement) {
        ops.message_box(gs_appname(), upgrade_texts().backup_failed_prefix + kNotGbk + ")");
        return BackupOutcome::failed;
    }
    // If the version query already lost the connection, the backup is not sent, and the outcome
    // then comes from that query's result.
    if (!sqlca.connection_lost) sqlca.execute(*statement);
    if (sqlca.sql_code == 0) return BackupOutcome::backed_up;
    ops.message_box(gs_appname(), upgrade_texts().backup_failed_prefix + sqlca.sql_error_text + ")");
    // Both paths show the same message; only the returned outcome tells a lost connection from a
    // refusal.
    return sqlca.connection_lost ? BackupOutcome::connection_lost : BackupOutcome::failed;
}
