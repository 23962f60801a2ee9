#pragma once

#include "upgrade/schema_checks.h"

#include <string>
#include <vector>

class Session;

enum class CheckVerdict {
    present,      // answered 1
    missing,      // answered 0
    not_checked,  // the query failed, found no row, or answered something else
};

struct CheckResult {
    SchemaCheck check;
    CheckVerdict verdict;
    std::string reason;  // not_checked: the server's message or the answer as it came, ANSI
};

struct SchemaVerification {
    std::vector<CheckResult> results;  // one per check answered, in the order given
    // The connection was lost: the check in flight and every later one were
    // not answered, and `lost_reason` holds the driver's message (ANSI).
    bool connection_lost = false;
    std::string lost_reason;
};

// Asks each check as a single-row query, one at a time in the order given,
// and sends nothing else. A check that cannot be answered is reported as
// such, never as missing: a query the server refuses proves nothing about the
// object. A lost connection stops the run, since every later check would fail
// the same way.
SchemaVerification verify_schema(Session& sqlca, const std::vector<SchemaCheck>& checks);
