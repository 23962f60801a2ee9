#pragma once

#include <string>

class OperatorServices;
class Session;

// Asked after each call of the upgrade on the session: true when that call
// lost the connection, after telling the operator (title gs_appname, with the
// driver's text) that the upgrade did not finish. The caller then stops and
// sends nothing more; every later statement would fail anyway, and a re-run
// replays the unfinished step.
bool stop_for_lost_connection(const Session& sqlca, OperatorServices& ops);

// Executes `text`, then commits when `commit_after`. False, as above, when
// either call lost the connection; a statement that the server refused is
// left to the caller, in sql_code and sql_error_text.
bool execute_unless_lost(Session& sqlca, OperatorServices& ops, const std::string& text, bool commit_after = false);
