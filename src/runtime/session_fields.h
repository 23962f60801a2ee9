#pragma once

#include "runtime/session.h"

// For sessions that wrap another one and hand each call on to it.

// The fields that connect() reads.
inline void copy_login_fields(const Session& from, Session& to) {
    to.dbms = from.dbms;
    to.server_name = from.server_name;
    to.database = from.database;
    to.login_id = from.login_id;
    to.login_password = from.login_password;
    to.db_parameters = from.db_parameters;
    to.lock = from.lock;
    to.auto_commit = from.auto_commit;
}

// The outcome of the last call.
inline void copy_outcome(const Session& from, Session& to) {
    to.sql_code = from.sql_code;
    to.sql_error_text = from.sql_error_text;
    to.connection_lost = from.connection_lost;
}
