/*
 * Implements the dry-run session. Writes are printed and treated as succeeded, read-only queries
 * pass through to the wrapped session, and connecting or disconnecting acts on it. After each
 * forwarded call, take_outcome copies the result fields back, so callers read results from this
 * object as they would from a real session.
 */
#include "upgrade/dry_session.h"

#include "runtime/session_fields.h"
#include "upgrade/step_catalogue.h"
#include "upgrade/upgrade_lock.h"
#include "upgrade/version_marker.h"

#include <utility>

namespace {

// Several catalogue statements hold tabs and every script batch line ends,
// which a terminal line would not show.
std::string shown(const std::string& text) {
    // Each tab, CR or LF becomes a backslash and a letter, so a two-line batch prints on one line.
    std::string out;
    for (const char c : text) {
        if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

std::string entry_step_line(const StepCatalogue& catalogue, const std::string& ls_upgrade_date) {
    // Without a catalogue entry for the marker value, the line says that the upgrade resets the
    // marker and stops.
    const std::optional<std::size_t> entry = catalogue.entry_of(ls_upgrade_date);
    if (!entry) return "entry step: none; the marker names no step, so the upgrade resets it and stops";
    return "entry step: " + catalogue.entries()[*entry].step;
}

}  // namespace

DrySession::DrySession(Session& connected, Print print, const StepCatalogue& catalogue)
    : connected_(connected), print_(std::move(print)), catalogue_(catalogue) {
    // The login fields start as the connected session's, so a later connect reuses them unless
    // they are changed here.
    copy_login_fields(connected_, *this);
    take_outcome();
}

void DrySession::take_outcome() { copy_outcome(connected_, *this); }

void DrySession::connect() {
    // Fields set on this object are pushed to the wrapped session before it connects.
    copy_login_fields(*this, connected_);
    connected_.connect();
    take_outcome();
}

void DrySession::disconnect() {
    connected_.disconnect();
    take_outcome();
}

void DrySession::execute(const std::string& text) {
    print_("exec: " + shown(text));
    succeed();
}

void DrySession::select_one(const std::string& query, std::string& target) {
    print_("select, not sent: " + shown(query));
    if (query != kUpgradeLockQuery) {
        // Code 100 with no text reads as "no row", so a query that could write never returns data
        // here.
        fail(100, "");
        return;
    }
    // A dry run takes no lock, and goes on as a run that got it. (assign: GCC 12
    // warns about assigning the literal in release builds.)
    target.assign(1, '0');
    succeed();
}

void DrySession::select_read_only(const std::string& query, std::string& target) {
    connected_.select_read_only(query, target);
    take_outcome();
    // A row (0) and no row (100) both count as answers; any other code falls through to the
    // generic print with the error.
    const bool answered = sql_code == 0 || sql_code == 100;
    if (query == kMarkerQuery && answered) {
        print_("marker: \"" + target + "\"");
        print_(entry_step_line(catalogue_, target));
        return;
    }
    print_("select: " + shown(query));
    if (sql_code == 0) print_("row: \"" + target + "\"");
    else if (sql_code == 100) print_("no row");
    else print_("failed: " + sql_error_text);
}

void DrySession::commit() {
    print_("commit");
    succeed();
}

void DrySession::rollback() {
    print_("rollback");
    succeed();
}

void DrySession::set_auto_commit(bool on) {
    print_(on ? "autocommit: on" : "autocommit: off");
    // Only this object's flag changes; the wrapped session keeps its own setting.
    auto_commit = on;
    succeed();
}
