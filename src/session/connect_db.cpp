/*
 * Logs the session in to the server from the settings and a fixed login, after first checking that
 * the settings can name the server and the database as meant. connect_db checks the settings,
 * fills the session in configure, builds the use statement, connects, then switches to master to
 * look up kelvoran before switching into the configured database. Each failure beeps once, shows
 * one message through report_connect_failure and returns false.
 */
#include "session/connect_db.h"

#include "runtime/app_texts.h"
#include "runtime/ascii_text.h"
#include "runtime/files.h"
#include "runtime/operator_services.h"
#include "runtime/session.h"
#include "runtime/settings.h"
#include "runtime/sql_quoting.h"
#include "session/session_texts.h"
#include "session/settings_check.h"

namespace {

// Wraps the text in the connection-failed prefix and a closing ')', so the driver's own words show
// inside the bracket.
void report_connect_failure(const std::string& error_text, OperatorServices& ops) {
    ops.beep(1);
    const std::string ls_msg = session_texts().connect_failed_prefix + error_text + ")";
    ops.message_box(gs_appname(), ls_msg);
}

// The statement back into the configured database, checked before the login
// so that a name that cannot be sent as it is meant sends nothing at all.
std::optional<std::string> use_statement(const Session& sqlca, const Settings& settings, OperatorServices& ops) {
    // A DATABASE value that GBK cannot hold is reported in its stored form, because its ANSI read
    // would name another database.
    const std::optional<std::filesystem::path> outside_gbk = database_outside_gbk(settings);
    // When bracketed() cannot quote the name, the failure shows the name as the session holds it.
    std::optional<std::string> name = outside_gbk ? std::nullopt : bracketed(sqlca.database);
    if (!name) {
        const std::string shown = outside_gbk ? path_text(*outside_gbk) : sqlca.database;
        report_connect_failure(session_texts().database_outside_gbk(shown), ops);
        return std::nullopt;
    }
    return "use " + *name;
}

// Must run before use_statement, which reads the sqlca.database set here.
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
    if (const std::string problem = connection_settings_problem(settings); !problem.empty()) {
        report_connect_failure(problem, ops);
        return false;
    }
    configure(sqlca, settings);
    const std::optional<std::string> use_database = use_statement(sqlca, settings, ops);
    if (!use_database) return false;
    // Reached only after both checks pass, so bad settings never open a connection.
    sqlca.connect();
    if (sqlca.sql_code != 0) {
        report_connect_failure(sqlca.sql_error_text, ops);
        return false;
    }
    sqlca.execute("use master");
    sqlca.select_read_only("SELECT Name FROM sysdatabases WHERE Lower ( Name ) ='kelvoran'", is_kelvoran);
    // ib_kelvoran is true when the lookup returned a name that is not blank.
    ib_kelvoran = !trim_spaces(is_kelvoran).empty();
    sqlca.execute(*use_database);
    if (sqlca.sql_code != 0) {
        // Staying in master would run every later statement there.
        report_connect_failure(sqlca.sql_error_text, ops);
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> database_outside_gbk(const Settings& settings) {
    std::filesystem::path value;
    std::string ansi;
    // Returns none when DATABASE is unset or converts to ANSI exactly; only a value that cannot be
    // converted is returned.
    if (!settings.read_path("DATABASE", value) || try_path_to_ansi(value, ansi)) return std::nullopt;
    return value;
}
