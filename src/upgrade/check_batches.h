#pragma once

#include "upgrade/schema_checks.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Many checks asked in one request: one SELECT whose columns are the checks'
// own expressions, as they stand in their queries.

// Old servers allow 256 tables in one SELECT, every subquery counted; this
// leaves room below that.
inline constexpr std::size_t kMaxTableReferences = 200;
// Far below the 4,096 columns a SELECT may have, and small enough that a
// request stays a few dozen KiB.
inline constexpr std::size_t kMaxColumns = 500;

// The expression of a query "select <expression>" that is one expression and
// nothing else (no FROM, no second column, no second statement), so that it
// can stand as a column beside others; none for any other query.
std::optional<std::string_view> column_expression(std::string_view query);

// The tables the expression reads, each FROM and JOIN of its subqueries counted.
std::size_t table_references(std::string_view expression);

// Consecutive checks that go in one request, as [first, last).
struct CheckBatch {
    std::size_t first = 0;
    std::size_t last = 0;
};

// The checks split, in order, into batches within the limits above. A check
// that cannot be a column stands in a batch of its own; a check without a
// query (cannot_ask) joins any batch, as it adds nothing to the request.
std::vector<CheckBatch> batch_checks(const std::vector<SchemaCheck>& checks);

// The request of the checks of `batch` that have a query, in order: their
// expressions as the columns of one SELECT.
std::string batch_query(const std::vector<SchemaCheck>& checks, const CheckBatch& batch);
