/*
 * Turns a verification's plan and findings into terminal lines and an exit status. counts_of sorts
 * each answered check by verdict and adds the checks never answered and the unreadable files as
 * not checked, so the closing line's three counts always add up to its total. print_verification
 * writes the lines, and verification_exit_status ranks the same findings on its own, so the two
 * can be called in either order.
 */
#include "cli/verification_output.h"

#include "cli/commands.h"
#include "cli/console_services.h"
#include "cli/terminal_text.h"
#include "runtime/app_texts.h"
#include "runtime/operator_services.h"
#include "upgrade/upgrade_texts.h"

#include <ostream>

namespace {

struct Counts {
    std::size_t present = 0;
    std::size_t missing = 0;
    std::size_t not_checked = 0;
};

Counts counts_of(const VerificationPlan& plan, const SchemaVerification& schema) {
    Counts counts;
    for (const CheckResult& result : schema.results) {
        if (result.verdict == CheckVerdict::present) ++counts.present;
        else if (result.verdict == CheckVerdict::missing) ++counts.missing;
        else ++counts.not_checked;
    }
    // The checks after a lost connection were never answered, and the
    // objects of a file that could not be read were never known.
    counts.not_checked += plan.checks.size() - schema.results.size() + plan.problems.size();
    return counts;
}

void print_result(const CheckResult& result, std::ostream& out) {
    if (result.verdict == CheckVerdict::present) return;
    const bool missing = result.verdict == CheckVerdict::missing;
    std::string line = (missing ? "missing: " : "not checked: ") + result.check.expected + "; made by " +
                       result.check.made_by;
    // Only a not-checked line carries a reason; a missing object needs none.
    if (!missing) line += "; " + result.reason;
    out << line_for_terminal(line) << '\n';
}

void print_closing_line(const VerificationPlan& plan, const SchemaVerification& schema, std::ostream& out) {
    const Counts counts = counts_of(plan, schema);
    // The total is checks plus problems, which equals present + missing + not checked by the way
    // counts_of counts.
    std::string line = "verify: " + std::to_string(plan.checks.size() + plan.problems.size()) + " checks: " +
                       std::to_string(counts.present) + " present, " + std::to_string(counts.missing) +
                       " missing, " + std::to_string(counts.not_checked) + " not checked";
    if (schema.connection_lost) line += "; the connection was lost: " + schema.lost_reason;
    // std::endl flushes, so the closing line shows even if the process ends right after.
    out << line_for_terminal(line) << std::endl;
}

}  // namespace

void print_verification(const VerificationPlan& plan, const DatabaseVerification& verification,
                        OperatorServices& ops, std::ostream& out) {
    for (const std::string& problem : plan.problems) out << for_terminal("not checked: " + problem) << '\n';
    switch (verification.lock) {
        // A lock held elsewhere prints no check lines and no closing line, only the operator's
        // message.
        case LockOutcome::held_elsewhere: ops.message_box(gs_appname(), upgrade_texts().lock_held); return;
        case LockOutcome::not_taken: out << "verify: the database cannot be locked; checking without the lock\n"; break;
        case LockOutcome::granted:
        case LockOutcome::connection_lost: break;
    }
    for (const CheckResult& result : verification.schema.results) print_result(result, out);
    print_closing_line(plan, verification.schema, out);
}

int verification_exit_status(const DatabaseVerification& verification) {
    if (verification.lock == LockOutcome::held_elsewhere) return kExitLockHeld;
    if (verification.schema.connection_lost) return kExitDatabaseFailure;
    const auto has = [&](CheckVerdict verdict) {
        for (const CheckResult& result : verification.schema.results)
            if (result.verdict == verdict) return true;
        return false;
    };
    // A check that could not be asked (not_asked) is reported and counted, and
    // changes no status: a script that makes a function is no fault.
    if (has(CheckVerdict::missing)) return kExitIncomplete;
    return has(CheckVerdict::not_checked) ? kExitDatabaseFailure : kExitDone;
}
