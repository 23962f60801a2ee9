#pragma once

// Text across the ODBC edge. The engine's text is GBK; every call that carries
// text goes through the wide (UTF-16) entry points, and the conversion is made
// here with code page 936, so that no layer in between converts it with a
// code page of its own:
// - FreeTDS reads a narrow connection string as ISO-8859-1 (its ClientCharset
//   applies only once logged in), so a Chinese database, login or password
//   would reach the login record garbled;
// - once a connection is opened through a wide call, unixODBC hands narrow
//   calls to the driver's wide functions, converting them with the process
//   locale's character set, which is not GBK;
// - Windows converts narrow calls with the system code page, which is 936 only
//   on a Chinese Windows.

#ifdef _WIN32
#include <windows.h>
#endif
// The plain names stay the narrow entry points even where UNICODE is defined;
// the functions below call the wide ones by name.
#ifndef SQL_NOUNICODEMAP
#define SQL_NOUNICODEMAP
#endif
#include <sql.h>
#include <sqlext.h>

#include <string>

namespace odbc_text {

struct DiagnosticRecord {
    std::string state;  // SQLSTATE, five characters
    SQLINTEGER native = 0;
    std::string message;  // GBK
};

SQLRETURN driver_connect(SQLHDBC dbc, const std::string& connection_string);

SQLRETURN exec_direct(SQLHSTMT statement, const std::string& text);

// Record n (from 1) of the handle's diagnostics; false when there is none.
bool diagnostic_record(SQLSMALLINT handle_type, SQLHANDLE handle, SQLSMALLINT n, DiagnosticRecord& record);

// The whole value of `column` in the current row, however long; NULL gives
// empty text. SQL_SUCCESS, else the return code of the call that failed
// (`value` then holds nothing useful).
SQLRETURN get_text(SQLHSTMT statement, SQLUSMALLINT column, std::string& value);

}  // namespace odbc_text
