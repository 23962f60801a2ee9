#pragma once

#include "tds_answers.h"

#include <map>
#include <optional>
#include <string>

// Application locks as SQL Server keeps them for a session owner
// (sp_getapplock / sp_releaseapplock with @LockOwner = 'Session'): one
// exclusive lock per resource, granted to one connection at a time (again to
// the same one, counted), freed when released as often as it was taken or
// when its connection ends. A request that finds the lock taken by another
// connection gets -1 at once, as with @LockTimeout = 0.
class AppLocks {
public:
    // With it, a refusal also raises this error before the status, as SQL
    // Server 2000 may.
    std::optional<tds::ServerError> refusal_error;

    // The answer when `text` (UTF-8) takes or releases a lock; none otherwise.
    std::optional<PeerAnswer> answer(int connection, const std::string& text);
    void release_all(int connection);
    // The connection that holds the lock on `resource`, if any.
    std::optional<int> holder(const std::string& resource) const;

private:
    struct Held {
        int connection;
        int count;
    };

    PeerAnswer take(int connection, const std::string& resource);
    PeerAnswer release(int connection, const std::string& resource);

    std::map<std::string, Held> held_;
};
