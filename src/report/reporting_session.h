#pragma once

#include "runtime/session.h"

class ReportRecorder;

// A session that hands every call on to another one and tells the recorder
// what was sent and how it ended. Over the dry run's session `sends_changes`
// is false: its statements, commits and switches are printed, not sent, and
// only its read-only queries reach the server.
class ReportingSession : public Session {
public:
    // Takes over the fields of `inner`; both references must outlive it.
    ReportingSession(Session& inner, ReportRecorder& recorder, bool sends_changes);

    void connect() override;
    void disconnect() override;
    void execute(const std::string& text) override;
    void select_one(const std::string& query, std::string& target) override;
    void select_read_only(const std::string& query, std::string& target) override;
    void select_row_read_only(const std::string& query, std::vector<std::string>& row) override;
    void commit() override;
    void rollback() override;
    void set_auto_commit(bool on) override;

private:
    void query(const std::string& query, std::string& target, bool read_only);

    Session& inner_;
    ReportRecorder& recorder_;
    bool sends_changes_;
};
