#pragma once

#include "tds_answers.h"
#include "tds_locks.h"
#include "tds_marker.h"
#include "tds_objects.h"
#include "tds_requests.h"
#include "tds_tokens.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// One request as the peer received it.
struct PeerRequest {
    enum class Kind { login, batch, transaction, attention, rpc };
    Kind kind = Kind::batch;
    // batch: the statement text (UTF-8); transaction: "begin", "commit",
    // "rollback", with " and begin" when the request opens the next one;
    // rpc: the procedure, then ": " and the statement it prepares or runs.
    std::string text;
    tds::Login login;  // for Kind::login
    int connection = 0;  // the connection it came on, numbered from 1 as they were accepted
};

// A TDS 7.x server on 127.0.0.1 (a free port) that stands in for SQL Server in
// tests: it records every request in order and answers SQL batches by rules,
// by a small version-marker state, by application locks kept per connection,
// by the procedures and triggers that each database holds, with its product
// version, and otherwise with success (queries: no row). A rule that fails a
// batch changes no object; one that lets it succeed does not stop its change.
// It serves on its own threads from construction; the destructor closes
// every socket and joins them within a fraction of a second.
//
// All members may be called from the test's thread while a client is
// connected; set the failure modes before the client logs in.
class TdsPeer {
public:
    TdsPeer();
    ~TdsPeer();
    TdsPeer(const TdsPeer&) = delete;
    TdsPeer& operator=(const TdsPeer&) = delete;

    std::uint16_t port() const { return port_; }
    // "127.0.0.1,<port>", the SERVERNAME setting that reaches this peer.
    std::string server_name() const;

    // Texts are UTF-8; the matching rule added last wins, before the marker state.
    // A SELECT of several columns is answered column by column (tds_columns.h),
    // each column by these rules.
    void answer_exact(std::string text, PeerAnswer answer);
    void answer_prefix(std::string prefix, PeerAnswer answer);

    // The marker row's value; none: no row.
    void set_marker(std::optional<std::string> value);
    std::optional<std::string> marker() const;

    // What SERVERPROPERTY('ProductVersion') answers; "15.0.2000.5" at first.
    void set_product_version(std::string version);
    // A procedure or trigger that exists in `database` before the test, with
    // its text; and the text of one as it stands now (none: not there).
    void add_object(const std::string& database, const std::string& name, std::string text);
    std::optional<std::string> object_text(const std::string& database, const std::string& name) const;

    // The connection holding the application lock on `resource`, if any.
    std::optional<int> lock_holder(const std::string& resource) const;
    // Another computer's session holds the exclusive lock on `resource`
    // until `refusals` requests have been refused.
    void hold_lock_elsewhere(const std::string& resource, int refusals);
    // A refused lock also raises this error before its status, as SQL Server 2000 may.
    void raise_on_lock_refusal(std::uint32_t number, std::string message);

    // Holds the answer to every batch of exactly this text (UTF-8) until
    // release_held() or, at the latest, `at_most` after it arrived; the
    // client waits meanwhile, keeping whatever it holds. A cancel (attention)
    // from the client ends the hold, and the batch then gets no answer but
    // the attention's, as SQL Server stops a statement that is cancelled.
    void hold_answer(std::string text, std::chrono::milliseconds at_most);
    void release_held();
    // Waits, at most `timeout`, until an answer is being held.
    bool wait_until_holding(std::chrono::milliseconds timeout);

    // Failure modes.
    void refuse_login(std::uint32_t number, std::string message);
    void speak(tds::Version version);  // the highest version the LOGINACK announces
    void close_at_batch(int n);        // drops the connection at the n-th batch after this call
    void close_at_transaction(int n);  // the same at the n-th transaction-manager request (commit, rollback)
    void never_answer();               // accepts the socket, reads, says nothing
    void refuse_connections(int n);    // closes the next n sockets as soon as they are accepted

    // Called on the peer's thread with each transcript line as it is recorded.
    void on_record(std::function<void(const std::string&)> callback);

    std::vector<PeerRequest> requests() const;
    // Statement texts of the SQL batches, in order.
    std::vector<std::string> batches() const;
    // One line per request: "login: USER/PASSWORD db=DATABASE", "batch: TEXT",
    // "tm: begin", "tm: commit and begin", "attention",
    // "rpc: sp_prepexec: TEXT" (how a driver sends prepared statements).
    std::vector<std::string> transcript() const;
    std::size_t request_count() const;
    // Connections accepted so far, also those that sent nothing yet.
    int connection_count() const;
    void clear_record();

private:
    struct Connection {
        int fd;
        std::thread thread;
    };

    struct ConnectionState;

    // The n-th request of one kind after arming, at which the peer drops the connection.
    struct DropPoint {
        int seen = 0;
        int at = 0;
        void arm(int n) { at = seen + n; }
        bool reached() { return ++seen == at; }
    };

    void accept_loop();
    void serve(int fd, int connection);
    // Each returns false when the connection is to be dropped.
    bool on_login(ConnectionState& c, const Bytes& payload);
    bool on_batch(ConnectionState& c, const Bytes& payload);
    bool on_transaction(ConnectionState& c, const Bytes& payload);
    bool on_rpc(ConnectionState& c, const Bytes& payload);
    Bytes answer_call(ConnectionState& c, const tds::RpcRequest& call, bool more);
    void record(const ConnectionState& c, PeerRequest request);
    PeerAnswer answer_batch(const ConnectionState& c, const std::string& text);
    void end_transaction(const ConnectionState& c, bool commit);
    // True when the client cancelled the statement while it was held.
    bool hold_if_asked(const std::string& text, int fd);
    PeerAnswer answer_locked(const ConnectionState& c, const std::string& text);  // with mutex_ held

    std::uint16_t port_ = 0;  // set before listen_fd_, which depends on it
    int listen_fd_ = -1;
    int wake_pipe_[2] = {-1, -1};  // written once to stop the acceptor at once
    std::atomic<bool> stop_{false};
    std::thread acceptor_;

    mutable std::mutex mutex_;
    std::list<Connection> connections_;
    AnswerRules rules_;
    MarkerRow marker_;
    AppLocks locks_;
    PeerObjects objects_;
    std::string product_version_ = "15.0.2000.5";
    int next_connection_ = 0;
    int connections_to_refuse_ = 0;
    struct Hold {
        std::string text;
        std::chrono::milliseconds at_most{0};
        bool holding = false;
        bool released = false;
    };
    Hold hold_;
    std::condition_variable hold_changed_;
    std::optional<tds::ServerError> refusal_;
    tds::Version version_ = tds::Version::v7_4;
    DropPoint batch_drop_;
    DropPoint transaction_drop_;
    std::atomic<std::uint64_t> next_transaction_{0};
    std::atomic<std::int32_t> next_handle_{0};
    bool silent_ = false;
    std::function<void(const std::string&)> on_record_;
    std::vector<PeerRequest> requests_;
};

std::string transcript_line(const PeerRequest& request);
