#include "runtime/odbc_session.h"

#include "runtime/odbc_text.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// Where another thread finds the statement in progress to cancel it. The
// handle is registered before it runs and taken back before it is freed,
// both under the lock that the cancel holds, so the cancel never meets a
// freed handle; a statement that would start after the cancel never runs.
class CancelPoint {
public:
    // False, and the statement is not to run, once cancelled.
    bool enter(SQLHSTMT statement) {
        const std::lock_guard lock(mutex_);
        if (reason_) return false;
        running_ = statement;
        return true;
    }

    void leave() {
        const std::lock_guard lock(mutex_);
        running_ = SQL_NULL_HSTMT;
    }

    void cancel(const std::string& reason) {
        const std::lock_guard lock(mutex_);
        if (reason_) return;
        reason_ = reason;
        if (running_ != SQL_NULL_HSTMT) SQLCancel(running_);
    }

    std::optional<std::string> reason() const {
        const std::lock_guard lock(mutex_);
        return reason_;
    }

private:
    mutable std::mutex mutex_;
    SQLHSTMT running_ = SQL_NULL_HSTMT;
    std::optional<std::string> reason_;
};

}  // namespace

struct OdbcSession::Handles {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    // The connection's auto-commit attribute as last applied.
    bool auto_commit_on = true;
    CancelPoint cancel_point;
};

namespace {

bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

SQLPOINTER integer_value(SQLULEN value) { return reinterpret_cast<SQLPOINTER>(value); }

// Whether the driver knows the connection to be gone. FreeTDS reports the
// failure that loses it with a SQLSTATE of its own (01000, "Unexpected EOF
// from the server") and only the calls after it with class 08.
bool connection_dead(SQLHDBC dbc) {
    SQLUINTEGER dead = SQL_CD_FALSE;
    return succeeded(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE;
}

// The errors of one statement or call: the native number of the first
// record, every message once, in the order the driver gave them, and whether
// the connection is gone (SQLSTATE class 08: 08S01 communication link
// failure and its kin).
class Diagnostics {
public:
    bool empty() const { return messages_.empty(); }
    bool lost_connection() const { return lost_connection_; }
    void note_lost_connection() { lost_connection_ = true; }
    void note_not_run() {
        lost_connection_ = true;
        add("the statement was not sent: the session was cancelled");
    }

    void collect(SQLSMALLINT type, SQLHANDLE handle) {
        const size_t before = messages_.size();
        odbc_text::DiagnosticRecord record;
        for (SQLSMALLINT n = 1;
             n < std::numeric_limits<SQLSMALLINT>::max() && odbc_text::diagnostic_record(type, handle, n, record); ++n) {
            if (messages_.empty()) code_ = record.native;
            if (record.state.starts_with("08")) lost_connection_ = true;
            add(record.message);
        }
        if (messages_.size() == before) add("the ODBC driver reported an error without a message");
    }

    // 0 would read as success and 100 as "no row", so neither may stand for a failure.
    long code() const { return (code_ == 0 || code_ == 100) ? -1 : long(code_); }

    void absorb(const Diagnostics& other) {
        if (messages_.empty()) code_ = other.code_;
        for (const std::string& message : other.messages_) add(message);
        lost_connection_ = lost_connection_ || other.lost_connection_;
    }

    std::string text() const {
        std::string joined;
        for (const std::string& message : messages_) {
            if (!joined.empty()) joined += '\n';
            joined += message;
        }
        return joined;
    }

private:
    void add(const std::string& message) {
        if (std::find(messages_.begin(), messages_.end(), message) == messages_.end()) messages_.push_back(message);
    }

    SQLINTEGER code_ = 0;
    std::vector<std::string> messages_;
    bool lost_connection_ = false;
};

Diagnostics connection_diagnostics(SQLHDBC dbc) {
    Diagnostics errors;
    errors.collect(SQL_HANDLE_DBC, dbc);
    return errors;
}

using ResultVisitor = std::function<void(SQLHSTMT, Diagnostics&)>;

bool has_columns(SQLHSTMT statement) {
    SQLSMALLINT columns = 0;
    return succeeded(SQLNumResultCols(statement, &columns)) && columns > 0;
}

// Runs `text` and reads every result set of the batch to its end, collecting
// the errors of all of them; on a lost connection there is nothing more to
// read. `visit` sees the first result set with columns. A cancel through
// `cancel_point` ends the statement with the driver's error; one that came
// first keeps it from running.
Diagnostics run_batch(SQLHDBC dbc, CancelPoint& cancel_point, const std::string& text, const ResultVisitor& visit) {
    Diagnostics errors;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement))) {
        errors.collect(SQL_HANDLE_DBC, dbc);
        return errors;
    }
    if (!cancel_point.enter(statement)) {
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        errors.note_not_run();
        return errors;
    }
    // Escape scanning off, so that {d '...'}, {call ...} and the like reach the
    // server as written where the driver honours it. Not every driver does:
    // FreeTDS accepts and ignores it, the SQLite driver refuses it.
    SQLSetStmtAttr(statement, SQL_ATTR_NOSCAN, integer_value(SQL_NOSCAN_ON), 0);
    SQLRETURN rc = odbc_text::exec_direct(statement, text);
    bool visited = false;
    std::string last_error;
    while (rc != SQL_NO_DATA) {
        if (rc == SQL_ERROR) {
            Diagnostics these;
            these.collect(SQL_HANDLE_STMT, statement);
            // A driver that cannot move on repeats its error: stop there.
            if (these.text() == last_error) break;
            last_error = these.text();
            if (connection_dead(dbc)) these.note_lost_connection();
            errors.absorb(these);
            if (these.lost_connection()) break;
        } else if (!succeeded(rc)) {
            break;
        } else if (!visited && visit && has_columns(statement)) {
            visited = true;
            visit(statement, errors);
        }
        rc = SQLMoreResults(statement);
    }
    cancel_point.leave();
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return errors;
}

}  // namespace

OdbcSession::OdbcSession(std::string driver_name)
    : driver_name_(std::move(driver_name)), handles_(std::make_unique<Handles>()) {}

OdbcSession::~OdbcSession() { disconnect(); }

void OdbcSession::cancel(const std::string& reason) { handles_->cancel_point.cancel(reason); }

bool OdbcSession::fail_if_cancelled() {
    const std::optional<std::string> reason = handles_->cancel_point.reason();
    if (!reason) return false;
    fail(-1, *reason);
    connection_lost = true;
    return true;
}

void OdbcSession::fail_call(long code, std::string text, bool lost_connection) {
    // The driver's text after a cancel ("Operation canceled") says less than why.
    if (fail_if_cancelled()) return;
    fail(code, std::move(text));
    if (lost_connection || connection_dead(handles_->dbc)) connection_lost = true;
}

void OdbcSession::fail_to_connect() {
    const Diagnostics errors = connection_diagnostics(handles_->dbc);
    fail(errors.code(), errors.text());
    close();
}

bool OdbcSession::require_connection() {
    if (fail_if_cancelled()) return false;
    if (!handles_->connected) {
        fail(-1, "not connected to the database");
    } else if (connection_lost) {
        // Not left to the driver: FreeTDS reports a commit in auto-commit
        // mode as done even on a dead connection.
        fail(-1, "the connection to the database is lost");
    } else {
        return true;
    }
    return false;
}

void OdbcSession::connect() {
    close();
    if (fail_if_cancelled()) return;
    const ConnectionString address = connection_string(driver_name_, *this);
    if (!address.error.empty()) {
        fail(-1, address.error);
        return;
    }
    Handles& h = *handles_;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h.env)) ||
        !succeeded(SQLSetEnvAttr(h.env, SQL_ATTR_ODBC_VERSION, integer_value(SQL_OV_ODBC3), 0)) ||
        !succeeded(SQLAllocHandle(SQL_HANDLE_DBC, h.env, &h.dbc))) {
        fail(-1, "the ODBC driver manager cannot start a connection");
        close();
        return;
    }
    // Without it FreeTDS waits for ever on a server that takes the socket and never answers.
    SQLSetConnectAttr(h.dbc, SQL_ATTR_LOGIN_TIMEOUT, integer_value(kLoginTimeoutSeconds), 0);
    if (!succeeded(odbc_text::driver_connect(h.dbc, address.text))) {
        fail_to_connect();
        return;
    }
    h.connected = true;
    h.auto_commit_on = true;
    if (!apply_connection_options()) {
        fail_to_connect();
        return;
    }
    connection_lost = false;
    succeed();
    // A cancel during the login, which SQLCancel cannot reach, takes effect now.
    if (fail_if_cancelled()) close();
}

bool OdbcSession::apply_connection_options() {
    Handles& h = *handles_;
    // Read uncommitted for the whole session; FreeTDS sends the SET itself.
    if (lock == "RU" &&
        !succeeded(SQLSetConnectAttr(h.dbc, SQL_ATTR_TXN_ISOLATION, integer_value(SQL_TXN_READ_UNCOMMITTED), 0)))
        return false;
    if (!auto_commit) {  // on is every connection's default
        if (!succeeded(SQLSetConnectAttr(h.dbc, SQL_ATTR_AUTOCOMMIT, integer_value(SQL_AUTOCOMMIT_OFF), 0)))
            return false;
        h.auto_commit_on = false;
    }
    return true;
}

void OdbcSession::disconnect() {
    const bool was_connected = handles_->connected;
    close();
    if (was_connected) succeed();
}

void OdbcSession::close() {
    Handles& h = *handles_;
    if (h.connected) {
        // Some drivers refuse to close over an open transaction; the work
        // was not committed, so it goes either way. After a cancel nothing
        // more is sent: the server rolls back when the session ends.
        if (!h.auto_commit_on && !h.cancel_point.reason()) SQLEndTran(SQL_HANDLE_DBC, h.dbc, SQL_ROLLBACK);
        SQLDisconnect(h.dbc);
        h.connected = false;
    }
    if (h.dbc != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, h.dbc);
    if (h.env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, h.env);
    h.dbc = SQL_NULL_HDBC;
    h.env = SQL_NULL_HENV;
}

void OdbcSession::execute(const std::string& text) {
    if (!require_connection()) return;
    const Diagnostics errors = run_batch(handles_->dbc, handles_->cancel_point, text, nullptr);
    if (errors.empty())
        succeed();
    else
        fail_call(errors.code(), errors.text(), errors.lost_connection());
}

void OdbcSession::select_one(const std::string& query, std::string& target) {
    if (!require_connection()) return;
    bool found = false;
    std::string value;
    const Diagnostics errors = run_batch(handles_->dbc, handles_->cancel_point, query, [&](SQLHSTMT statement, Diagnostics& batch_errors) {
        const SQLRETURN rc = SQLFetch(statement);
        if (rc == SQL_NO_DATA) return;
        if (!succeeded(rc)) {
            batch_errors.collect(SQL_HANDLE_STMT, statement);
            return;
        }
        found = true;
        if (!succeeded(odbc_text::get_text(statement, 1, value))) batch_errors.collect(SQL_HANDLE_STMT, statement);
    });
    if (!errors.empty()) {
        fail_call(errors.code(), errors.text(), errors.lost_connection());
    } else if (!found) {
        fail(100, {});
    } else {
        target = std::move(value);
        succeed();
    }
}

void OdbcSession::select_row_read_only(const std::string& query, std::vector<std::string>& row) {
    if (!require_connection()) return;
    bool found = false;
    std::vector<std::string> values;
    const Diagnostics errors = run_batch(handles_->dbc, handles_->cancel_point, query, [&](SQLHSTMT statement, Diagnostics& batch_errors) {
        SQLSMALLINT columns = 0;
        const SQLRETURN rc = SQLFetch(statement);
        if (rc == SQL_NO_DATA) return;
        if (!succeeded(rc) || !succeeded(SQLNumResultCols(statement, &columns))) {
            batch_errors.collect(SQL_HANDLE_STMT, statement);
            return;
        }
        found = true;
        values.resize(std::size_t(columns));
        for (SQLSMALLINT column = 1; column <= columns; ++column)
            if (!succeeded(odbc_text::get_text(statement, SQLUSMALLINT(column), values[std::size_t(column - 1)]))) {
                batch_errors.collect(SQL_HANDLE_STMT, statement);
                return;
            }
    });
    if (!errors.empty()) {
        fail_call(errors.code(), errors.text(), errors.lost_connection());
    } else if (!found) {
        fail(100, {});
    } else {
        row = std::move(values);
        succeed();
    }
}

void OdbcSession::commit() { end_transaction(SQL_COMMIT); }

void OdbcSession::rollback() { end_transaction(SQL_ROLLBACK); }

void OdbcSession::end_transaction(short completion) {
    if (!require_connection()) return;
    if (succeeded(SQLEndTran(SQL_HANDLE_DBC, handles_->dbc, completion))) {
        succeed();
        return;
    }
    const Diagnostics errors = connection_diagnostics(handles_->dbc);
    fail_call(errors.code(), errors.text(), errors.lost_connection());
}

void OdbcSession::set_auto_commit(bool on) {
    Handles& h = *handles_;
    if (!h.connected) {
        auto_commit = on;
        return;
    }
    if (!require_connection()) return;
    // FreeTDS rolls the open transaction back when auto-commit comes on.
    if (on && !h.auto_commit_on) {
        commit();
        if (sql_code != 0) return;
    }
    const SQLULEN mode = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    if (!succeeded(SQLSetConnectAttr(h.dbc, SQL_ATTR_AUTOCOMMIT, integer_value(mode), 0))) {
        const Diagnostics errors = connection_diagnostics(h.dbc);
        fail_call(errors.code(), errors.text(), errors.lost_connection());
        return;
    }
    auto_commit = on;
    h.auto_commit_on = on;
    succeed();
}
