/*
 * Packs schema checks whose queries are "select <expression>" into combined SELECTs, one column
 * per check. batch_checks walks the checks in order. It opens a new batch when a check cannot be a
 * column, or when the check would push the batch past kMaxColumns or kMaxTableReferences.
 * batch_query then joins the expressions of one batch's askable checks. column_expression and
 * table_references read only the parts the scanner marks as code.
 */
#include "upgrade/check_batches.h"

#include "procpack/sql_scanner.h"
#include "runtime/ascii_text.h"

namespace {

constexpr std::string_view kSelect = "select ";

// Whether the code of `expression` holds, outside any parentheses, a comma,
// a semicolon or a FROM: then it is more than one expression.
bool is_one_expression(std::string_view expression) {
    // Parentheses nesting depth; a comma, semicolon or FROM counts only at depth 0, so "(select
    // max(a) from t)" is still one expression.
    int depth = 0;
    for (SqlScanner scan(expression); !scan.done(); scan.next()) {
        if (scan.part() != SqlPart::code) continue;
        const char c = expression[scan.at()];
        // A ')' without a matching '(' rejects at once: "a) + (b" fails at the first ')'.
        if (c == '(') ++depth;
        else if (c == ')' && --depth < 0) return false;
        else if (depth == 0 && (c == ',' || c == ';' || word_at_boundaries(expression, scan.at(), "from"))) return false;
    }
    // Unclosed parentheses also reject, as in "(a".
    return depth == 0;
}

struct Need {
    bool alone = false;  // cannot be a column
    std::size_t columns = 0;
    std::size_t tables = 0;
};

// A check with cannot_ask set needs no column and no table, so it fits beside any batch.
Need need_of(const SchemaCheck& check) {
    if (!check.cannot_ask.empty()) return {};
    const std::optional<std::string_view> expression = column_expression(check.query);
    // A query that is not one expression is marked alone, so it gets a batch of its own.
    if (!expression) return {true, 1, 0};
    return {false, 1, table_references(*expression)};
}

}  // namespace

std::optional<std::string_view> column_expression(std::string_view query) {
    // The query must be longer than "select ", so the expression is not empty; the prefix is
    // compared ignoring case.
    if (query.size() <= kSelect.size() || !equal_ignoring_case(query.substr(0, kSelect.size()), kSelect))
        return std::nullopt;
    const std::string_view expression = query.substr(kSelect.size());
    if (!is_one_expression(expression)) return std::nullopt;
    return expression;
}

std::size_t table_references(std::string_view expression) {
    std::size_t count = 0;
    for (SqlScanner scan(expression); !scan.done(); scan.next())
        if (scan.part() == SqlPart::code &&
            (word_at_boundaries(expression, scan.at(), "from") || word_at_boundaries(expression, scan.at(), "join")))
            ++count;
    return count;
}

std::vector<CheckBatch> batch_checks(const std::vector<SchemaCheck>& checks) {
    std::vector<CheckBatch> batches;
    Need open;  // what the last batch holds so far
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const Need need = need_of(checks[i]);
        // Example: with 499 columns open, a one-column check fits (500 <= 500), and the check
        // after it opens a new batch.
        const bool fits = !batches.empty() && !open.alone && !need.alone &&
                          open.columns + need.columns <= kMaxColumns && open.tables + need.tables <= kMaxTableReferences;
        if (fits) {
            batches.back().last = i + 1;
            open.columns += need.columns;
            open.tables += need.tables;
        } else {
            // The new batch holds only this check, and its need becomes the running total.
            batches.push_back({i, i + 1});
            open = need;
        }
    }
    return batches;
}

std::string batch_query(const std::vector<SchemaCheck>& checks, const CheckBatch& batch) {
    std::string query(kSelect);
    bool first = true;
    for (std::size_t i = batch.first; i < batch.last; ++i) {
        // Checks without a query lie inside [first, last) but add no column.
        if (!checks[i].cannot_ask.empty()) continue;
        if (!first) query += ", ";
        query += *column_expression(checks[i].query);
        first = false;
    }
    return query;
}
