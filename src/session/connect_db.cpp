#include "session/connect_db.h"

#include "runtime/app_texts.h"
#include "runtime/ascii_text.h"
#include "runtime/operator_services.h"
#include "runtime/session.h"
#include "runtime/settings.h"
#include "runtime/sql_quoting.h"
#include "session/session_texts.h"

namespace {

void report_connect_failure(const Session& sqlca, OperatorServices& ops) {
    ops.beep(1);
    const std::string ls_msg = session_texts().connect_failed_prefix + sqlca.sql_error_text + ")";
    ops.message_box(gs_appname(), ls_msg);
}

void configure(Session& sqlca, const Settings& settings) {
    sqlca.dbms = "MSS";
    settings.read("SERVERNAME", sqlca.server_name);
    sqlca.login_password = "qorbimt";
    settings.read("DATABASE", sqlca.database);
    sqlca.login_id = "vantrel";
    sqlca.db_parameters = "";
    sqlca.lock = "RU";
    sqlca.auto_commit = true;
}

}  // namespace

bool connect_db(Session& sqlca, OperatorServices& ops, const Settings& settings, std::string& is_kelvoran,
                bool& ib_kelvoran) {
    configure(sqlca, settings);
    sqlca.connect();
    if (sqlca.sql_code != 0) {
        report_connect_failure(sqlca, ops);
        return false;
    }
    const std::string ls_database = sqlca.database;
    sqlca.execute("use master");
    sqlca.select_read_only("SELECT Name FROM sysdatabases WHERE Lower ( Name ) ='kelvoran'", is_kelvoran);
    ib_kelvoran = !trim_spaces(is_kelvoran).empty();
    sqlca.execute("use " + bracketed(ls_database));
    if (sqlca.sql_code != 0) {
        // Staying in master would run every later statement there.
        report_connect_failure(sqlca, ops);
        return false;
    }
    return true;
}
