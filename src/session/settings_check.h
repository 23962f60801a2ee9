#pragma once

#include <string>

class Settings;

// Why the settings cannot name the server and database to log in to, as ANSI
// text that names where the value is kept; empty when they can. Retrying
// cannot mend any of these, so they are found before anything is sent:
// - the store's own problem (a file that cannot be read or says nothing
//   certain, a registry key that is not there);
// - SERVERNAME or DATABASE missing or empty;
// - a control character in SERVERNAME, DATABASE, PATH or ODBC_DRIVER: no
//   name holds one, and a line break would let one value say two things;
// - '{', '}' or ';' in SERVERNAME, which no driver reads as part of a
//   server's name in a connection string.
// A DATABASE that GBK cannot hold is database_outside_gbk()'s (connect_db.h).
std::string connection_settings_problem(const Settings& settings);
