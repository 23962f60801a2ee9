#pragma once

#include "runtime/session.h"

#include <memory>
#include <string>

class Settings;

// The real session over ODBC (unixODBC + FreeTDS on Linux, the system driver
// manager on Windows). Text crosses through the wide entry points, converted
// between GBK and UTF-16 with code page 936 (runtime/odbc_text.h says why).
//
// Outcomes: sql_code 0 after success (a statement that returns no rows or no
// row count included); otherwise the native error number of the first
// diagnostic record (-1 when the driver gives none) and sql_error_text with
// the driver's messages of the failed call, one per line, repeated lines
// dropped. Every result set of a batch is read to its end, so that an error
// in a later statement of the batch is reported and the connection is free
// for the next statement.
//
// connection_lost is set by a failed execute, select_one, commit, rollback or
// set_auto_commit whose diagnostics carry a SQLSTATE of class 08, or after
// which the driver reports the connection dead. From then on these calls fail
// at once, without asking the driver, until a connect succeeds.
//
// cancel() stops the session for good, as a lost connection does.
class OdbcSession : public Session {
public:
    // The connect gives up after this long when the server does not answer.
    static constexpr unsigned long kLoginTimeoutSeconds = 15;

    explicit OdbcSession(std::string driver_name);
    ~OdbcSession() override;
    OdbcSession(const OdbcSession&) = delete;
    OdbcSession& operator=(const OdbcSession&) = delete;

    // Connects from the fields (a live connection is closed first). `lock`
    // "RU" makes the session read uncommitted; `auto_commit` is applied.
    void connect() override;
    // Rolls back uncommitted work and closes the connection. Leaves sql_code
    // and sql_error_text alone when there was no connection, so that the text
    // of a failed connect survives it.
    void disconnect() override;
    void execute(const std::string& text) override;
    // The first column of the first row as text; a NULL value gives empty
    // text. No row: target unchanged, sql_code 100. Any error, also in a later
    // result set: target unchanged.
    void select_one(const std::string& query, std::string& target) override;
    // Every column of the first row, each as select_one reads the first.
    void select_row_read_only(const std::string& query, std::vector<std::string>& row) override;
    void commit() override;
    void rollback() override;
    // Without a connection only the field changes. Switching on commits the
    // open transaction first; when that commit fails, auto-commit stays off
    // and sql_code reports the failure.
    void set_auto_commit(bool on) override;

    // The one member that may be called from another thread, also while a
    // call runs: the statement in progress is cancelled (SQLCancel), and that
    // call and every later one fail with `reason` and connection_lost set, a
    // connect included, so that the caller stops as on a lost connection.
    // An open transaction is left to the server, which rolls it back when
    // the session ends; nothing more is sent, not even its rollback.
    void cancel(const std::string& reason);

private:
    struct Handles;
    bool require_connection();
    // True, after failing the call with the reason, once cancel() was called.
    bool fail_if_cancelled();
    // Ends the connection and frees the handles; the outcome stays as it is.
    void close();
    // The outcome of a failed call on a live connection.
    void fail_call(long code, std::string text, bool lost_connection);
    // The outcome of a failed connect, from the connection's diagnostics.
    void fail_to_connect();
    bool apply_connection_options();
    // SQLEndTran with SQL_COMMIT or SQL_ROLLBACK.
    void end_transaction(short completion);

    std::string driver_name_;
    std::unique_ptr<Handles> handles_;
};

// The ODBC driver named by the setting ODBC_DRIVER, else the platform's
// default ("FreeTDS" on Linux, "SQL Server" on Windows).
std::string odbc_driver_name(const Settings& settings);

struct ConnectionString {
    std::string text;
    // Set, and `text` empty, when a value cannot be written for this driver
    // without changing its meaning; names the attribute, never the value.
    std::string error;
};

// The connection string for the session's fields, GBK like them (the session
// passes it on as UTF-16). No value can add an attribute, in the quoting that
// the driver really parses; a brace is a character, never the second byte of
// a double-byte one:
// - FreeTDS: values in braces; FreeTDS ends a braced value at the first "};"
//   and does not undouble "}}", so a value holding '}' is refused. SERVERNAME
//   "host,port" gives SERVER and PORT; TDS_Version=7.4. No ClientCharset: it
//   converts only narrow calls, and the session makes none.
// - SQLite drivers (the tests' file database): bare values, as that driver
//   takes braces literally; a value holding ';' or starting with '{' is refused.
// - any other driver (the Windows SQL Server driver): values in braces with
//   '}' doubled, SERVER as given ("host,port" is that driver's own form).
ConnectionString connection_string(const std::string& driver_name, const Session& fields);
