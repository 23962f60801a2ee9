#pragma once

#include "runtime/session.h"

#include <functional>
#include <string>

class StepCatalogue;

// The session of the dry run: wrapped around the connected session, it lets
// the real upgrade run without changing anything, and tells through `print`,
// one ANSI line at a time, what the run would send:
// - a read-only query (select_read_only) goes to the server; the marker query
//   prints "marker: "<value>"" and the step of `catalogue` it names ("entry step: ...");
//   any other, and a marker query that fails, prints "select: <query>" and
//   its answer ("row: ...", "no row", "failed: <error>");
// - a statement prints "exec: <text>" and is taken as succeeded, unsent;
// - a query that may change something (select_one) prints
//   "select, not sent: <query>" and finds no row; the upgrade lock's query
//   finds it granted, so that the run goes on as one that got the lock;
// - commit, rollback and the auto-commit switch print "commit", "rollback"
//   and "autocommit: on|off".
// Tabs and line ends in texts are shown as \t, \r and \n, so that each
// statement is one line. Connecting and disconnecting act on the wrapped
// session, with the login fields of this one.
class DrySession : public Session {
public:
    using Print = std::function<void(const std::string& ansi_line)>;

    // Takes over the fields of `connected`, which must outlive it, as must `catalogue`.
    DrySession(Session& connected, Print print, const StepCatalogue& catalogue);

    void connect() override;
    void disconnect() override;
    void execute(const std::string& text) override;
    void select_one(const std::string& query, std::string& target) override;
    void select_read_only(const std::string& query, std::string& target) override;
    void commit() override;
    void rollback() override;
    void set_auto_commit(bool on) override;

private:
    void take_outcome();

    Session& connected_;
    Print print_;
    const StepCatalogue& catalogue_;
};
