#pragma once

#include <string>
#include <vector>

class StepCatalogue;
struct ExpectedObject;

// One check of the database: a query whose answer is one row of one column,
// 1 when the object is as expected and 0 when it is not. Written as "select
// <expression>", so that the expression can stand as one column of a query
// that asks many checks at once (check_batches). It uses only what
// SQL Server 2000 already has and later servers still have (DDL triggers,
// which came with SQL Server 2005, are looked up where that version keeps
// them). Texts are ANSI.
struct SchemaCheck {
    std::string query;
    std::string expected;  // what should be there, in words: "column t_im_flow.sheet_item"
    std::string made_by;   // what should have made it: "step 20170521, statement 45 (alter table ...)"
    // Why no query can check it (a script that creates nothing to look for);
    // the query is then empty and nothing is sent for it.
    std::string cannot_ask;
};

// The check of `object`, a row of expected_objects(catalogue).
SchemaCheck schema_check(const StepCatalogue& catalogue, const ExpectedObject& object);

// One check per row of expected_objects(catalogue), in catalogue order.
std::vector<SchemaCheck> expected_schema_checks(const StepCatalogue& catalogue);
