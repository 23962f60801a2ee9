#include "upgrade/schema_checks.h"

#include "upgrade/expected_schema.h"
#include "upgrade/version_marker.h"

#include <string>
#include <string_view>

namespace {

struct Check {
    std::string query;
    std::string expected;
};

// A name as a string literal of the query; a quote inside it is doubled.
std::string literal(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

std::string one_when(const std::string& condition) { return "select case when " + condition + " then 1 else 0 end"; }

std::string zero_when(const std::string& condition) { return "select case when " + condition + " then 0 else 1 end"; }

// The table as the catalogue entry names it, so that the check finds the
// object the statement addressed: "[dbo].[t]" or a bare name resolved for
// the login as the statement was.
std::string object_id(const ExpectedObject& o) { return "OBJECT_ID(" + literal(o.table) + ")"; }

std::string column_of(const ExpectedObject& o) { return std::string(o.table) + "." + std::string(o.name); }

Check table_check(const ExpectedObject& o) {
    return {one_when("OBJECTPROPERTY(" + object_id(o) + ", 'IsUserTable') = 1"), "table " + std::string(o.table)};
}

Check column_check(const ExpectedObject& o) {
    return {zero_when("COL_LENGTH(" + literal(o.table) + ", " + literal(o.name) + ") is null"), "column " + column_of(o)};
}

// The type is read through systypes by the column's own type, so a column
// still declared with a user-defined type does not pass for its base type.
Check column_type_check(const ExpectedObject& o) {
    const std::string length = std::to_string(o.length);
    return {one_when("exists (select 1 from syscolumns c join systypes t on t.xusertype = c.xusertype where c.id = " +
                     object_id(o) + " and c.name = " + literal(o.name) + " and t.name = " + literal(o.type) +
                     " and c.length = " + length + ")"),
            "column " + column_of(o) + " of type " + std::string(o.type) + "(" + length + ")"};
}

Check primary_key_check(const ExpectedObject& o) {
    return {one_when("OBJECTPROPERTY(" + object_id(o) + ", 'TableHasPrimaryKey') = 1"),
            "a primary key on " + std::string(o.table)};
}

Check default_check(const ExpectedObject& o) {
    return {one_when("exists (select 1 from syscolumns where id = " + object_id(o) + " and name = " + literal(o.name) +
                     " and cdefault <> 0)"),
            "a default on " + column_of(o)};
}

std::string index_id(const ExpectedObject& o) {
    return "INDEXPROPERTY(" + object_id(o) + ", " + literal(o.name) + ", 'IndexID')";
}

Check index_check(const ExpectedObject& o) {
    return {zero_when(index_id(o) + " is null"), "index " + std::string(o.name) + " on " + std::string(o.table)};
}

Check index_dropped_check(const ExpectedObject& o) {
    return {one_when(index_id(o) + " is null"), "no index " + std::string(o.name) + " on " + std::string(o.table)};
}

std::string menu_row_exists(const ExpectedObject& o) {
    return "exists (select 1 from " + std::string(o.table) + " where menu_id = " + literal(o.name) + ")";
}

Check menu_row_check(const ExpectedObject& o) {
    return {one_when(menu_row_exists(o)), "menu row " + std::string(o.name) + " in " + std::string(o.table)};
}

Check menu_row_gone_check(const ExpectedObject& o) {
    return {zero_when(menu_row_exists(o)), "no menu row " + std::string(o.name) + " in " + std::string(o.table)};
}

// Read with the upgrade's own marker query, so that several marker rows or
// none count here exactly as they count when the next run chooses its step.
Check marker_check(const ExpectedObject& o) {
    return {one_when("( " + std::string(kMarkerQuery) + ") = " + literal(o.name)),
            "version marker UPGRADE_DATE at " + std::string(o.name)};
}

// A NULL value counts as a wrong label: the update would have replaced it.
Check version_label_check(const ExpectedObject& o) {
    return {zero_when("exists (select 1 from t_sys_system where sys_var_id = 'DataBase_Version' and "
                      "isnull(sys_var_value, '') <> " +
                      literal(o.name) + ")"),
            "version label DataBase_Version at " + std::string(o.name) + " where that row exists"};
}

Check check_of_kind(const ExpectedObject& o) {
    switch (o.kind) {
    case ExpectedKind::table: return table_check(o);
    case ExpectedKind::column: return column_check(o);
    case ExpectedKind::column_type: return column_type_check(o);
    case ExpectedKind::primary_key: return primary_key_check(o);
    case ExpectedKind::column_default: return default_check(o);
    case ExpectedKind::index: return index_check(o);
    case ExpectedKind::index_dropped: return index_dropped_check(o);
    case ExpectedKind::menu_row: return menu_row_check(o);
    case ExpectedKind::menu_row_gone: return menu_row_gone_check(o);
    case ExpectedKind::marker: return marker_check(o);
    case ExpectedKind::version_label: return version_label_check(o);
    }
    return {};
}

}  // namespace

SchemaCheck schema_check(const StepCatalogue& catalogue, const ExpectedObject& object) {
    Check check = check_of_kind(object);
    return {std::move(check.query), std::move(check.expected), describe_position(catalogue, object.made_by), {}};
}

std::vector<SchemaCheck> expected_schema_checks(const StepCatalogue& catalogue) {
    std::vector<SchemaCheck> checks;
    for (const ExpectedObject& object : expected_objects(catalogue)) checks.push_back(schema_check(catalogue, object));
    return checks;
}
