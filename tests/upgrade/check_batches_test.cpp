/*
 * Tests how schema checks are grouped into batched selects: column_expression finds the lone
 * expression of a select, table_references counts the tables it reads, and batch_checks and
 * batch_query cut a list of checks into ranges and join each range's expressions into one select.
 */
#include "upgrade/check_batches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ExpressionCase {
    std::string query;
    std::string expression;  // empty: none
};

TEST(ColumnExpression, OnlyASelectOfOneExpressionCanStandAsAColumn) {
    const std::vector<ExpressionCase> cases{
        {"select case when OBJECT_ID(N'a') is null then 0 else 1 end", "case when OBJECT_ID(N'a') is null then 0 else 1 end"},
        {"SELECT 1", "1"},
        {"select isnull(max(x), '0,0')", "isnull(max(x), '0,0')"},
        {"select case when exists (select 1 from t where a = 'x') then 1 else 0 end",
         "case when exists (select 1 from t where a = 'x') then 1 else 0 end"},
        {"select [a,b]", "[a,b]"},
        {"select 1 -- , from", "1 -- , from"},
        {"select a, b", ""},
        {"select max(x) from t", ""},
        {"select 1; drop table t", ""},
        {"select 1) from t where (1", ""},
        {"select (1", ""},
        {"select ", ""},
        {"update t set a = 1", ""},
        {"selectx 1", ""},
    };
    // Commas and the word from inside brackets, quotes, parentheses or a trailing comment do not
    // split the expression; a top-level comma, from or semicolon, an unbalanced parenthesis, an
    // empty remainder or another keyword gives none.
    for (const ExpressionCase& c : cases)
        EXPECT_EQ(column_expression(c.query).value_or(""), c.expression) << c.query;
}

// Only whole words from and join outside brackets, quoted names and comments count, in any case;
// the last query has FROM, JOIN and a nested from, so 3.
TEST(TableReferences, EachFromAndJoinOfTheCodeCounts) {
    EXPECT_EQ(table_references("OBJECT_ID(N'from')"), 0u);
    EXPECT_EQ(table_references("exists (select 1 from syscomments where id = 1)"), 1u);
    EXPECT_EQ(table_references("exists (select 1 FROM syscolumns c JOIN systypes t on t.x = c.x where c.id in "
                               "(select id from sysobjects))"),
              3u);
    EXPECT_EQ(table_references("exists (select [from], fromage, \"join\" /* from */ from t)"), 1u);
}

// Builds a check whose one column reads `tables` tables, a from and then a join for each further
// table; 0 gives a select with no from at all.
SchemaCheck check_reading(std::size_t tables) {
    std::string query = "select case when exists (select 1";
    for (std::size_t i = 0; i < tables; ++i) query += i == 0 ? " from t" : " join t" + std::to_string(i) + " on 1 = 1";
    return {query + ") then 1 else 0 end", "x", "y", {}};
}

std::vector<std::pair<std::size_t, std::size_t>> ranges(const std::vector<CheckBatch>& batches) {
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (const CheckBatch& b : batches) found.emplace_back(b.first, b.last);
    return found;
}

// 200 one-table checks fill the first batch; in the mixed list 150 plus 49 tables make 199 and the
// next 2 would pass 200, so they start a second batch; checks without tables are cut only by
// kMaxColumns.
TEST(BatchChecks, ABatchStaysWithinTheTablesAndColumnsOfOneSelect) {
    const std::vector<SchemaCheck> one_table(250, check_reading(1));
    EXPECT_EQ(ranges(batch_checks(one_table)),
              (std::vector<std::pair<std::size_t, std::size_t>>{{0, 200}, {200, 250}}));

    std::vector<SchemaCheck> mixed{check_reading(150), check_reading(49), check_reading(2), check_reading(0)};
    EXPECT_EQ(ranges(batch_checks(mixed)), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 2}, {2, 4}}));

    const std::vector<SchemaCheck> no_table(kMaxColumns + 1, check_reading(0));
    EXPECT_EQ(ranges(batch_checks(no_table)),
              (std::vector<std::pair<std::size_t, std::size_t>>{{0, kMaxColumns}, {kMaxColumns, kMaxColumns + 1}}));
}

TEST(BatchChecks, AQueryThatIsNoColumnGoesAloneAndOneWithoutAQueryAddsNothing) {
    const SchemaCheck plain = check_reading(0);
    const SchemaCheck whole_query{"select count(*) from t", "rows", "y", {}};
    const SchemaCheck unasked{{}, "nothing", "y", "why"};
    const std::vector<SchemaCheck> checks{plain, unasked, plain, whole_query, plain, plain};

    const std::vector<CheckBatch> batches = batch_checks(checks);

    // The check with no query sits inside the first range without adding a column, so batch_query
    // joins two expressions for three checks; the whole query is no column and takes a range
    // alone.
    EXPECT_EQ(ranges(batches), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 3}, {3, 4}, {4, 6}}));
    const std::string column = "case when exists (select 1) then 1 else 0 end";
    EXPECT_EQ(batch_query(checks, batches[0]), "select " + column + ", " + column);
}

}  // namespace
