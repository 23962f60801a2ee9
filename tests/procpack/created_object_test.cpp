/*
 * Runs created_object over a table of SQL scripts and checks which created object it reports.
 * found_in turns the optional result into one comparable string: the kind words, each qualifier in
 * angle brackets followed by a dot, then the name. It returns an empty string when nothing is
 * found. Each NameCase row becomes its own test, named by its label. The rows cover procedures and
 * triggers, qualified and quoted names, comments and strings around the keywords, and words that
 * only contain a keyword.
 */
#include "procpack/created_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One script and the rendering found_in must give for it.
struct NameCase {
    std::string label;
    std::string code;
    std::string found;  // "procedure NAME", "trigger NAME", "database trigger NAME", "server trigger NAME", or empty
};

// Lets gtest print a failing row by its label instead of dumping the struct's bytes.
void PrintTo(const NameCase& row, std::ostream* out) { *out << row.label; }

// Gives an empty string both when created_object finds nothing and when the kind is none of the
// four handled below, so both read as not found.
std::string found_in(const std::string& code) {
    const std::optional<CreatedObject> object = created_object(code);
    if (!object) return {};
    // Each qualifier in angle brackets, so that a lost or merged part shows.
    std::string name;
    // Worked example: qualifiers {"pos", ""} and name pr_a give "<pos>.<>.pr_a", so an empty
    // default-owner part stays visible instead of vanishing between two dots.
    for (const std::string& part : object->qualifiers) name += "<" + part + ">.";
    name += object->name;
    switch (object->kind) {
        case CreatedObject::Kind::procedure: return "procedure " + name;
        case CreatedObject::Kind::trigger: return "trigger " + name;
        case CreatedObject::Kind::database_trigger: return "database trigger " + name;
        case CreatedObject::Kind::server_trigger: return "server trigger " + name;
    }
    // Reached only when kind holds a value outside the four cases, which the row then reports as
    // nothing found.
    return {};
}

class CreatedObjectTest : public ::testing::TestWithParam<NameCase> {};

// One comparison per row. A wrong kind, a lost qualifier or a stray character all show as a string
// mismatch.
TEST_P(CreatedObjectTest, FindsTheNameAfterTheCreate) { EXPECT_EQ(found_in(GetParam().code), GetParam().found); }

// The last argument names each generated test after its row's label, so gtest needs labels that
// are unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Scripts, CreatedObjectTest,
    ::testing::ValuesIn(std::vector<NameCase>{
        {"procedure", "create procedure pr_a\r\nas\r\nbegin\r\nend", "procedure pr_a"},
        {"proc_in_capitals", "CREATE PROC PR_A AS BEGIN END", "procedure PR_A"},
        {"trigger", "create trigger tr_a on t_a for insert as begin end", "trigger tr_a"},
        {"after_a_drop_naming_another_object",
         "if exists (select 1 from sysobjects where name = 'pr_old') drop procedure pr_old\r\ngo\r\n"
         "create procedure pr_new as begin end",
         "procedure pr_new"},
        {"owner_kept", "create procedure dbo.pr_a as begin end", "procedure <dbo>.pr_a"},
        {"brackets_stripped_owner_kept", "create procedure [sales].[pr a] as begin end", "procedure <sales>.pr a"},
        {"database_and_default_owner", "create procedure pos..pr_a as begin end", "procedure <pos>.<>.pr_a"},
        {"database_owner_and_name", "create procedure a.b.p_abc as begin end", "procedure <a>.<b>.p_abc"},
        {"dot_inside_a_quoted_part", "create procedure [a.b].[c] as begin end", "procedure <a.b>.c"},
        {"blanks_around_the_dot", "create procedure dbo . pr_a as begin end", "procedure <dbo>.pr_a"},
        {"doubled_bracket_in_a_name", "create procedure [pr]]a] as begin end", "procedure pr]a"},
        {"double_quoted_name", "create procedure \"pr\"\"a\" as begin end", "procedure pr\"a"},
        {"gbk_name_whose_second_byte_is_a_bracket", "create procedure [\xB1\x5Dx] as begin end",
         "procedure \xB1\x5Dx"},
        {"gbk_name_unquoted", "create procedure pr_\xC9\xCC\xC6\xB7 as begin end", "procedure pr_\xC9\xCC\xC6\xB7"},
        {"tab_line_end_and_comment_between_the_words", "create\t/* x */proc\r\n-- y\r\npr_a as begin end",
         "procedure pr_a"},
        {"parameters_follow_the_name", "create procedure pr_a(@x int) as begin end", "procedure pr_a"},
        {"in_a_comment_only", "-- create procedure pr_a\r\nselect 1", ""},
        {"in_a_string_only", "exec ('create procedure pr_a as begin end')", ""},
        {"create_in_a_longer_word", "xcreate procedure pr_a as begin end", ""},
        {"procedure_in_a_longer_word", "create procedures pr_a as begin end", ""},
        {"a_table", "create table t_a (x int)", ""},
        {"a_table_then_a_procedure", "create table t_a (x int)\ncreate procedure pr_b as begin end",
         "procedure pr_b"},
        {"create_or_alter_procedure", "CREATE OR ALTER PROCEDURE dbo.pr_a AS BEGIN END", "procedure <dbo>.pr_a"},
        {"create_or_alter_trigger_across_lines", "create\r\nor /* x */ alter\r\ntrigger tr_a on t_a after insert as",
         "trigger tr_a"},
        {"create_or_something_else", "create or replace procedure pr_a as begin end", ""},
        {"ddl_trigger_on_database", "create trigger tr_ddl on database for drop_table as rollback",
         "database trigger tr_ddl"},
        {"trigger_on_a_qualified_table", "create trigger sales.tr_a on sales.t_a for insert as",
         "trigger <sales>.tr_a"},
        {"ddl_trigger_on_all_server", "CREATE OR ALTER TRIGGER [tr srv] ON ALL SERVER FOR CREATE_LOGIN AS PRINT 1",
         "server trigger tr srv"},
        {"trigger_on_a_table_named_database", "create trigger tr_a on [database] for insert as begin end",
         "trigger tr_a"},
        {"trigger_on_all_but_not_server", "create trigger tr_a on all for insert as", "trigger tr_a"},
        {"no_name", "create procedure", ""},
        {"qualifier_without_a_name", "create procedure dbo.", ""},
        {"empty", "", ""},
    }),
    [](const auto& row) { return row.param.label; });

}  // namespace
