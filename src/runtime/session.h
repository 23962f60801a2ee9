#pragma once

#include <string>
#include <vector>

// The one database session of the program (`sqlca`). Every statement of the
// system runs on it and leaves its outcome in `sql_code` / `sql_error_text`;
// nothing throws. Texts are ANSI (GBK) bytes, passed through unchanged.
class Session {
public:
    std::string dbms;
    std::string server_name;
    std::string database;
    std::string login_id;
    std::string login_password;
    std::string db_parameters;
    std::string lock;
    // Read by connect(); switch it on a live session with set_auto_commit().
    bool auto_commit = false;
    long sql_code = 0;
    std::string sql_error_text;
    // Set when a failure lost the connection (every later statement would
    // fail too), as opposed to a statement that the server refused. Later
    // outcomes leave it set; a successful connect() clears it.
    bool connection_lost = false;

    virtual ~Session() = default;

    virtual void connect() = 0;
    // Safe to call when the session never connected.
    virtual void disconnect() = 0;
    virtual void execute(const std::string& text) = 0;
    // Puts the first column of the first row into `target`; with no row the
    // target keeps its value (sql_code is then 100, as "not found"). For a
    // query that may change the database: a session that holds back changes
    // (the dry run) does not send it.
    virtual void select_one(const std::string& query, std::string& target) = 0;
    // The same for a query that only reads, which every session sends, the
    // dry run's included. The caller vouches that the query changes nothing.
    virtual void select_read_only(const std::string& query, std::string& target) { select_one(query, target); }
    // Every column of the first row of a query that only reads, as
    // select_read_only reads the first. A session that reads one column at a
    // time fails it without sending anything, so that the caller asks
    // column by column instead.
    virtual void select_row_read_only(const std::string& query, std::vector<std::string>& row) {
        (void)query;
        (void)row;
        fail(-1, "this session reads one column at a time");
    }
    virtual void commit() = 0;
    // Undoes the open transaction's work (SQL_ROLLBACK). Fails harmlessly when
    // the server has already ended the transaction itself, as it does for a
    // deadlock victim.
    virtual void rollback() = 0;
    // Sets the field and applies it to the connection. Switching on commits
    // pending work first, so that nothing is rolled back by the switch.
    virtual void set_auto_commit(bool on) = 0;

protected:
    void succeed() { sql_code = 0; sql_error_text.clear(); }
    void fail(long code, std::string text) { sql_code = code; sql_error_text = std::move(text); }
};
