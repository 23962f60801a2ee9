#include "upgrade/database_backup.h"

#include "runtime/app_texts.h"
#include "runtime/ascii_text.h"
#include "runtime/codepage.h"
#include "runtime/operator_services.h"
#include "runtime/session.h"
#include "runtime/sql_quoting.h"
#include "upgrade/upgrade_texts.h"

#include <charconv>

namespace {

// SQL Server 2005 is version 9; COPY_ONLY came with it.
constexpr int kFirstVersionWithCopyOnly = 9;

bool knows_copy_only(std::string_view product_version) {
    const std::string_view text = trim_spaces(product_version);
    int major = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), major);
    return error == std::errc() && end != text.data() && major >= kFirstVersionWithCopyOnly;
}

}  // namespace

bool backup_path_to_ansi(std::string_view utf8_path, std::string& ansi_path) {
    return !utf8_path.empty() && try_to_ansi(utf8_path, ansi_path);
}

std::string backup_statement(std::string_view database, std::string_view ansi_path, std::string_view product_version) {
    const char* options = knows_copy_only(product_version) ? " WITH COPY_ONLY, INIT" : " WITH INIT";
    return "BACKUP DATABASE " + bracketed(database) + " TO DISK = " + unicode_literal(ansi_path) + options;
}

BackupOutcome back_up_database(Session& sqlca, OperatorServices& ops, const std::string& ansi_path) {
    std::string product_version;  // stays empty when the query fails: plain INIT works on every version
    sqlca.select_read_only(kProductVersionQuery, product_version);
    if (!sqlca.connection_lost) sqlca.execute(backup_statement(sqlca.database, ansi_path, product_version));
    if (sqlca.sql_code == 0) return BackupOutcome::backed_up;
    ops.message_box(gs_appname(), upgrade_texts().backup_failed_prefix + sqlca.sql_error_text + ")");
    return sqlca.connection_lost ? BackupOutcome::connection_lost : BackupOutcome::failed;
}
