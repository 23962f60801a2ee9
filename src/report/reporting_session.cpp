/*
 * Wraps a Session so that each call is forwarded to the inner session and then recorded. After
 * every forwarded call, copy_outcome mirrors the inner session's outcome onto the wrapper before
 * the recorder reads it from *this, so caller and recorder see the same result. sends_changes_
 * tells the recorder whether changing calls really reach the server.
 */
#include "report/reporting_session.h"

#include "report/report_recorder.h"
#include "runtime/session_fields.h"

#include <optional>

using Kind = StatementRecord::Kind;

ReportingSession::ReportingSession(Session& inner, ReportRecorder& recorder, bool sends_changes)
    : inner_(inner), recorder_(recorder), sends_changes_(sends_changes) {
    copy_login_fields(inner_, *this);
    copy_outcome(inner_, *this);
}

void ReportingSession::connect() {
    // Login fields set on the wrapper are pushed into the inner session first; without this step
    // it would connect with the values copied at construction.
    copy_login_fields(*this, inner_);
    inner_.connect();
    copy_outcome(inner_, *this);
    recorder_.connected(*this);
}

void ReportingSession::disconnect() {
    inner_.disconnect();
    copy_outcome(inner_, *this);
}

void ReportingSession::execute(const std::string& text) {
    inner_.execute(text);
    copy_outcome(inner_, *this);
    recorder_.statement(Kind::exec, text, *this, sends_changes_);
}

void ReportingSession::select_one(const std::string& query_text, std::string& target) {
    query(query_text, target, /*read_only=*/false);
}

void ReportingSession::select_read_only(const std::string& query_text, std::string& target) {
    query(query_text, target, /*read_only=*/true);
}

// The report shows the row's columns as one text: "1, 0, 1".
void ReportingSession::select_row_read_only(const std::string& query_text, std::vector<std::string>& row) {
    // On failure the caller's row is left untouched and the record shows no row.
    std::vector<std::string> answer;
    inner_.select_row_read_only(query_text, answer);
    copy_outcome(inner_, *this);
    std::optional<std::string> shown;
    if (sql_code == 0) {
        shown.emplace();
        for (std::size_t i = 0; i < answer.size(); ++i) *shown += (i == 0 ? "" : ", ") + answer[i];
        row = std::move(answer);
    }
    // Always marked as sent, since read-only queries reach the server even in a dry run.
    recorder_.query(query_text, shown, *this, /*sent=*/true);
}

// A row is told apart from none by the answer changing or the query
// succeeding, as the target keeps its value when no row comes.
void ReportingSession::query(const std::string& query_text, std::string& target, bool read_only) {
    // answer starts as a copy of target, so a call that brings no row leaves it equal. Example:
    // with target "7", a failing call that leaves "7" is recorded as no row; one that yields "9"
    // is recorded as a row even when sql_code is non-zero.
    std::string answer = target;
    if (read_only) inner_.select_read_only(query_text, answer);
    else inner_.select_one(query_text, answer);
    copy_outcome(inner_, *this);
    const bool row = sql_code == 0 || answer != target;
    // sent is false only for a query that is not read-only over a session that does not send
    // changes.
    recorder_.query(query_text, row ? std::optional<std::string>(answer) : std::nullopt, *this,
                    /*sent=*/read_only || sends_changes_);
    // The target is always overwritten, with its own old value when nothing came.
    target = std::move(answer);
}

void ReportingSession::commit() {
    inner_.commit();
    copy_outcome(inner_, *this);
    recorder_.statement(Kind::commit, {}, *this, sends_changes_);
}

void ReportingSession::rollback() {
    inner_.rollback();
    copy_outcome(inner_, *this);
    recorder_.statement(Kind::rollback, {}, *this, sends_changes_);
}

void ReportingSession::set_auto_commit(bool on) {
    inner_.set_auto_commit(on);
    // The wrapper's auto_commit follows the inner session's value after the switch, not the value
    // requested.
    auto_commit = inner_.auto_commit;
    copy_outcome(inner_, *this);
    recorder_.statement(on ? Kind::autocommit_on : Kind::autocommit_off, {}, *this, sends_changes_);
}
