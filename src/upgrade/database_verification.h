#pragma once

#include "upgrade/upgrade_lock.h"
#include "upgrade/verify_schema.h"

#include <vector>

struct DatabaseVerification {
    LockOutcome lock = LockOutcome::granted;
    // The answers; none when the lock was held elsewhere or its query lost
    // the connection (then `schema` says so, as when a check loses it).
    SchemaVerification schema;
};

// Takes the upgrade lock in shared mode, then asks `checks` (verify_schema).
// An upgrade that holds the lock is running: then nothing is checked, since
// its unfinished work would read as missing. A server where the lock cannot
// be taken at all is checked without it. Sends nothing but single-row queries.
DatabaseVerification verify_database(Session& sqlca, const std::vector<SchemaCheck>& checks);
