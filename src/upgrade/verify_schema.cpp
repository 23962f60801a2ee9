#include "upgrade/verify_schema.h"

#include "runtime/session.h"
#include "upgrade/check_batches.h"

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

// Asks one check after another; false when the connection was lost.
bool ask_each(Session& sqlca, const std::vector<SchemaCheck>& checks, const CheckBatch& batch,
              SchemaVerification& verification) {
    for (std::size_t i = batch.first; i < batch.last; ++i) {
        const SchemaCheck& check = checks[i];
        if (!check.cannot_ask.empty()) {
            verification.results.push_back({check, CheckVerdict::not_asked, check.cannot_ask});
            continue;
        }
        CheckResult result = ask(sqlca, check);
        if (sqlca.connection_lost) return false;
        verification.results.push_back(std::move(result));
    }
    return true;
}

std::size_t asked_in(const std::vector<SchemaCheck>& checks, const CheckBatch& batch) {
    std::size_t asked = 0;
    for (std::size_t i = batch.first; i < batch.last; ++i) asked += checks[i].cannot_ask.empty() ? 1 : 0;
    return asked;
}

// The answer of a whole batch, when it is one row of a 0 or a 1 per check.
bool answered_in_full(const Session& sqlca, const std::vector<std::string>& row, std::size_t asked) {
    if (sqlca.sql_code != 0 || row.size() != asked) return false;
    for (const std::string& value : row)
        if (value != "0" && value != "1") return false;
    return true;
}

// Asks the checks of `batch` in one request. Any other answer than one full
// row proves nothing about any single check (one of them may be what the
// server refused), so they are then asked one by one, each answering for
// itself. False when the connection was lost.
bool ask_batch(Session& sqlca, const std::vector<SchemaCheck>& checks, const CheckBatch& batch,
               SchemaVerification& verification) {
    const std::size_t asked = asked_in(checks, batch);
    if (asked < 2) return ask_each(sqlca, checks, batch, verification);
    std::vector<std::string> row;
    sqlca.select_row_read_only(batch_query(checks, batch), row);
    if (sqlca.connection_lost) return false;
    if (!answered_in_full(sqlca, row, asked)) return ask_each(sqlca, checks, batch, verification);
    std::size_t column = 0;
    for (std::size_t i = batch.first; i < batch.last; ++i) {
        const SchemaCheck& check = checks[i];
        if (!check.cannot_ask.empty())
            verification.results.push_back({check, CheckVerdict::not_asked, check.cannot_ask});
        else
            verification.results.push_back(
                {check, row[column++] == "1" ? CheckVerdict::present : CheckVerdict::missing, {}});
    }
    return true;
}

}  // namespace

SchemaVerification verify_schema(Session& sqlca, const std::vector<SchemaCheck>& checks) {
    SchemaVerification verification;
    for (const CheckBatch& batch : batch_checks(checks)) {
        if (ask_batch(sqlca, checks, batch, verification)) continue;
        verification.connection_lost = true;
        verification.lost_reason = sqlca.sql_error_text;
        break;
    }
    return verification;
}
