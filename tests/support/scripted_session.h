#pragma once

#include "runtime/session.h"
#include "transcript.h"

#include <optional>
#include <string>
#include <vector>

// The session double: records every call into the transcript and answers by
// explicit rules. Rules match the statement text as sent (ANSI bytes); the
// transcript holds it as UTF-8:
//   connect / disconnect / exec: TEXT / select: TEXT / commit / rollback / autocommit: on|off
class ScriptedSession : public Session {
public:
    struct Answer {
        long code = 0;
        std::string error_text;            // ANSI
        std::optional<std::string> value;  // select: the row's value; none means no row

        static Answer ok() { return {}; }
        static Answer error(std::string text, long code = -1) { return {code, std::move(text), std::nullopt}; }
        static Answer row(std::string value) { return {0, {}, std::move(value)}; }
    };

    explicit ScriptedSession(Transcript& transcript) : transcript_(transcript) {}

    // First matching rule wins; statements without a rule succeed, and
    // queries without a rule find no row.
    void answer_exact(std::string text, Answer answer);
    void answer_prefix(std::string prefix, Answer answer);
    // The n-th statement or query sent after connecting (1-based) fails.
    void fail_statement_number(int n, std::string error_text);
    // The n-th statement or query (counted as above) loses the connection: it
    // fails with `error_text` and sets connection_lost. Every later call,
    // commits and auto-commit switches included, fails at once as the real
    // session's do, and is still recorded, so that a transcript shows what
    // was attempted after the loss.
    void lose_connection_at_statement(int n, std::string error_text);
    void refuse_connect(std::string error_text);
    // Every call recorded as `line` ("commit", "rollback", "autocommit: on",
    // "autocommit: off") fails with `error_text`, changing nothing; a rollback
    // fails so after the server has ended the transaction itself.
    void refuse_call(std::string line, std::string error_text);

    bool connected() const { return connected_; }
    int statements_sent() const { return statements_sent_; }
    const std::vector<std::string>& sent() const { return sent_; }  // ANSI, in order

    void connect() override;
    void disconnect() override;
    void execute(const std::string& text) override;
    void select_one(const std::string& query, std::string& target) override;
    void commit() override;
    void rollback() override;
    void set_auto_commit(bool on) override;

private:
    struct Rule {
        std::string text;
        bool prefix;
        Answer answer;
    };

    Answer answer_for(const std::string& text) const;
    void apply(const Answer& answer);
    // Counts and records one statement or query; false, with the outcome set,
    // when the connection is or becomes lost there.
    bool send(const std::string& record_line, const std::string& text);
    bool fail_if_lost();
    // Records a commit, rollback or switch; false, with the outcome set, when
    // it fails.
    bool answer_call(const std::string& line);

    Transcript& transcript_;
    std::vector<Rule> rules_;
    std::vector<std::pair<int, std::string>> numbered_failures_;
    std::optional<std::pair<int, std::string>> loss_;
    std::optional<std::string> connect_error_;
    std::vector<std::pair<std::string, std::string>> refused_calls_;
    bool connected_ = false;
    int statements_sent_ = 0;
    std::vector<std::string> sent_;
};
