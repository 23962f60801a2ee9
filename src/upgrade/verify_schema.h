#pragma once

#include "upgrade/schema_checks.h"

#include <string>
#include <vector>

class Session;

enum class CheckVerdict {
    present,      // answered 1
    missing,      // answered 0
    not_checked,  // the query failed, found no row, or answered something else
    not_asked,    // no query can check it (SchemaCheck::cannot_ask): reported as not checked
};

struct CheckResult {
    SchemaCheck check;
    CheckVerdict verdict;
    std::string reason;  // not_checked: the server's message or the answer as it came; not_asked: why; ANSI
};

struct SchemaVerification {
    std::vector<CheckResult> results;  // one per check answered, in the order given
    // The connection was lost: the check in flight and every later one were
    // not answered, and `lost_reason` holds the driver's message (ANSI).
    bool connection_lost = false;
    std::string lost_reason;
};

// Asks the checks in the order given, many in one request (check_batches),
// and sends nothing else: only the checks' own expressions, which change
// nothing. A batch that the server does not answer with one full row is asked
// again one check per query. A check that cannot be answered is reported as
// such, never as missing: a query the server refuses proves nothing about the
// object. A check without a query is not asked. A lost connection stops the
// run, since every later check would fail the same way; the checks of the
// batch in flight are then not answered either.
SchemaVerification verify_schema(Session& sqlca, const std::vector<SchemaCheck>& checks);
