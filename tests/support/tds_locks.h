#pragma once

#include "tds_answers.h"

#include <map>
#include <optional>
#include <string>

// Application locks as SQL Server keeps them for a session owner
// (sp_getapplock / sp_releaseapplock with @LockOwner = 'Session'), per
// resource: exclusive (the default) to one connection at a time, or shared
// ("@LockMode = 'Shared'") to any number of connections at once. A
// connection may take a lock again (counted) whenever it is the only holder;
// its part is freed when released as often as it was taken or when the
// connection ends. A request that another connection's lock keeps out gets
// -1 at once, as with @LockTimeout = 0.
class AppLocks {
public:
    // With it, a refusal also raises this error before the status, as SQL
    // Server 2000 may.
    std::optional<tds::ServerError> refusal_error;

    // The answer when `text` (UTF-8) takes or releases a lock; none otherwise.
    std::optional<PeerAnswer> answer(int connection, const std::string& text);
    void release_all(int connection);
    // Another computer's session, not one of the peer's connections, holds
    // the exclusive lock on `resource` until it has kept `refusals` requests
    // out, and then ends, as an upgrade elsewhere that finishes meanwhile.
    void hold_elsewhere(const std::string& resource, int refusals);
    // The connection that holds the lock on `resource` (the first one, when
    // shared), if any.
    std::optional<int> holder(const std::string& resource) const;

private:
    struct Held {
        bool shared = false;
        std::map<int, int> counts;  // connection -> times taken
    };

    PeerAnswer take(int connection, const std::string& resource, bool shared);
    PeerAnswer release(int connection, const std::string& resource);
    void count_refusal(const std::string& resource);

    std::map<std::string, Held> held_;
    std::map<std::string, int> refusals_left_;  // per resource held elsewhere
};
