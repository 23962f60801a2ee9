#pragma once

#include "upgrade/database_verification.h"
#include "upgrade/verification_plan.h"

#include <iosfwd>

class OperatorServices;

// What a verification found, on `out`: a line "not checked: <file problem>"
// for each problem of the plan, a line "missing: <what>; made by <where>" or
// "not checked: <what>; made by <where>; <reason>" for each check that did
// not find its object as expected, and a closing line with the counts, where
// each of these "not checked" lines counts as a check not checked. A lock
// held by a running upgrade is the operator's message instead, as for an
// upgrade; a lock that cannot be taken at all is said and the checks go on.
void print_verification(const VerificationPlan& plan, const DatabaseVerification& verification,
                        OperatorServices& ops, std::ostream& out);

// The exit status that a verification means: 6 when an upgrade holds the
// lock, 5 when the connection was lost, else 8 when something is missing,
// 5 when a check could not be answered, 0 when everything is in place. A
// missing object goes before an unanswered check: it is a finding that no
// retry changes.
int verification_exit_status(const DatabaseVerification& verification);
