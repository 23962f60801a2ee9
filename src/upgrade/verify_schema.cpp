#include "upgrade/verify_schema.h"

#include "runtime/session.h"

#include <string>

namespace {

constexpr long kNoRow = 100;

CheckResult ask(Session& sqlca, const SchemaCheck& check) {
    std::string answer;
    sqlca.select_read_only(check.query, answer);
    if (sqlca.sql_code == kNoRow) return {check, CheckVerdict::not_checked, "no row came back"};
    if (sqlca.sql_code != 0) return {check, CheckVerdict::not_checked, sqlca.sql_error_text};
    if (answer == "1") return {check, CheckVerdict::present, {}};
    if (answer == "0") return {check, CheckVerdict::missing, {}};
    return {check, CheckVerdict::not_checked, "answered '" + answer + "'"};
}

}  // namespace

SchemaVerification verify_schema(Session& sqlca, const std::vector<SchemaCheck>& checks) {
    SchemaVerification verification;
    for (const SchemaCheck& check : checks) {
        CheckResult result = ask(sqlca, check);
        if (sqlca.connection_lost) {
            verification.connection_lost = true;
            verification.lost_reason = sqlca.sql_error_text;
            break;
        }
        verification.results.push_back(std::move(result));
    }
    return verification;
}
