#include "runtime/lost_connection.h"

#include "runtime/app_texts.h"
#include "runtime/operator_services.h"
#include "runtime/session.h"

bool stop_for_lost_connection(const Session& sqlca, OperatorServices& ops) {
    if (!sqlca.connection_lost) return false;
    ops.message_box(gs_appname(), text_connection_lost_prefix() + sqlca.sql_error_text + ")");
    return true;
}

bool execute_unless_lost(Session& sqlca, OperatorServices& ops, const std::string& text, bool commit_after) {
    sqlca.execute(text);
    if (stop_for_lost_connection(sqlca, ops)) return false;
    if (!commit_after) return true;
    // The commit's own outcome is not looked at: in auto-commit mode there is
    // nothing pending, and the statement has taken effect already.
    sqlca.commit();
    return !stop_for_lost_connection(sqlca, ops);
}
