/*
 * Tests how checks that created objects exist are derived beyond the catalogue: package_checks
 * reads the entries of a procedure package for one server type, script_checks reads the batches of
 * one script, and plan_verification puts the catalogue's checks first, then each script's, then
 * the package's, naming what it could not read. Each check carries the query sent, the description
 * shown, where the object was made and, when no query can be asked, the reason in cannot_ask.
 */
#include "upgrade/procedure_checks.h"

#include "catalogue_lines.h"
#include "procpack/package_format.h"
#include "temp_dir.h"
#include "upgrade/step_catalogue.h"
#include "upgrade/verification_plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A procedure file as these tests write it: a drop and a create separated by a go line, with CRLF
// line ends.
std::string procedure(const std::string& name) {
    return "drop procedure " + name + "\r\ngo\r\ncreate procedure " + name + "\r\nas\r\nbegin\r\nselect 1\r\nend";
}

// Keeps only the descriptions, so a whole list of checks compares in one assertion.
std::vector<std::string> expected_of(const std::vector<SchemaCheck>& checks) {
    std::vector<std::string> expected;
    for (const SchemaCheck& check : checks) expected.push_back(check.expected);
    return expected;
}

// Of these five entries, MSS takes only those ending in _MS.sql, so not pr_b_ANY5 and not pr_e_ms,
// whose suffix is lowercase; ODBC takes only pr_b_ANY5.
TEST(PackageChecks, EachEntryMeantForTheServerGivesOneCheckOfItsObjectEncrypted) {
    const std::string package = write_package({
        {"pr_a_MS.sql", procedure("dbo.pr_a")},
        {"pr_b_ANY5.sql", procedure("pr_b")},
        {"tr_c_MS.sql", "create trigger [dbo].[tr c] on t_c for insert as begin end"},
        {"fn_d_MS.sql", "create function fn_d() returns int as begin return 1 end"},
        {"pr_e_ms.sql", procedure("pr_e")},
    });
    const std::vector<EntryView> entries = split_package(package).entries;

    const std::vector<SchemaCheck> checks = package_checks(entries, "MSS");

    ASSERT_EQ(expected_of(checks), (std::vector<std::string>{"encrypted procedure dbo.pr_a", "encrypted trigger dbo.tr c",
                                                             "the objects of db.dat entry fn_d_MS.sql"}));
    // A procedure or trigger is found by OBJECT_ID with each name part bracketed, and counts as
    // encrypted when syscomments holds an encrypted row for it.
    EXPECT_EQ(checks[0].query,
              "select case when exists (select 1 from syscomments where id = object_id(N'[dbo].[pr_a]') and encrypted = 1)"
              " then 1 else 0 end");
    EXPECT_EQ(checks[0].made_by, "db.dat entry pr_a_MS.sql");
    // A blank would end the name where OBJECT_ID reads it.
    EXPECT_NE(checks[1].query.find("object_id(N'[dbo].[tr c]')"), std::string::npos) << checks[1].query;
    // A function is normal in a package, and nothing can check it here: not
    // checked, and never asked.
    EXPECT_EQ(checks[2].query, "");
    EXPECT_EQ(checks[2].cannot_ask, "it creates no procedure or trigger to check");
    EXPECT_EQ(expected_of(package_checks(entries, "ODBC")), std::vector<std::string>{"encrypted procedure pr_b"});
}

// OBJECT_ID knows no DDL trigger: they are found by name where the server
// keeps them, and an encrypted one has no definition.
TEST(PackageChecks, DdlTriggersAreLookedUpAmongTheDatabasesOrTheServersTriggers) {
    const std::string package = write_package({
        {"tr_db_MS.sql", "create trigger tr_db on database for drop_table as rollback"},
        {"tr_srv_MS.sql", "create or alter trigger tr_srv on all server for create_login as print 1"},
    });

    const std::vector<SchemaCheck> checks = package_checks(split_package(package).entries, "MSS");

    ASSERT_EQ(expected_of(checks), (std::vector<std::string>{"encrypted database trigger tr_db",
                                                             "encrypted server trigger tr_srv"}));
    EXPECT_EQ(checks[0].query,
              "select case when exists (select 1 from sys.triggers t join sys.sql_modules m on m.object_id = "
              "t.object_id where t.parent_class = 0 and t.name = N'tr_db' and m.definition is null) then 1 else 0 end");
    EXPECT_EQ(checks[1].query,
              "select case when exists (select 1 from sys.server_triggers t join sys.server_sql_modules m on "
              "m.object_id = t.object_id where t.name = N'tr_srv' and m.definition is null) then 1 else 0 end");
    // From a script the same triggers are checked only for existence, by name, with no join to the
    // modules.
    const std::vector<SchemaCheck> in_scripts =
        script_checks(shipped_catalogue(), "d.sql", "create trigger tr_db on database for drop_table as rollback\r\nGO\r\n"
                               "create trigger tr_srv on all server for create_login as print 1\r\n");
    ASSERT_EQ(in_scripts.size(), 2u);
    EXPECT_EQ(in_scripts[0].query, "select case when exists (select 1 from sys.triggers t where t.parent_class = 0 "
                                   "and t.name = N'tr_db') then 1 else 0 end");
    EXPECT_EQ(in_scripts[1].query, "select case when exists (select 1 from sys.server_triggers t where t.name = "
                                   "N'tr_srv') then 1 else 0 end");
}

// A byte that is not GBK text would make the quoting of the name unsafe (a
// lead byte before a quote); such a name is no object's, so it is never sent.
TEST(PackageChecks, ANameThatIsNotExactlyGbkIsNotCheckedAndNotSent) {
    const std::string hostile = "[a\x81') and encrypted = 1) then 1 else 0 end; drop table t_sys_system; --]";
    const std::string package = write_package({
        {"pr_x_MS.sql", "create procedure " + hostile + " as select 1"},
        {"pr_y_MS.sql", "create procedure [pr\xA1\x5D] as select 1"},  // a pair GBK does not assign
        {"pr_bracket_MS.sql", "create procedure [a\xB1]] as select 1"},  // 盷: its trail byte is ']'
    });

    const std::vector<SchemaCheck> checks = package_checks(split_package(package).entries, "MSS");

    ASSERT_EQ(checks.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(checks[i].query, "") << checks[i].expected;
        EXPECT_EQ(checks[i].cannot_ask, "the name is not valid GBK text, so no object can bear it");
    }
    EXPECT_EQ(checks[2].query,
              "select case when exists (select 1 from syscomments where id = object_id(N'a\xB1]') and encrypted = 1)"
              " then 1 else 0 end");
}

// The first batch only drops, under an if, and gives no check; create procedure and the short
// create proc give one each, and the bracketed it's loses its brackets in the description and has
// its quote doubled in the literal.
TEST(ScriptChecks, EachBatchThatCreatesAnObjectGivesOneCheckThatItExists) {
    const std::vector<SchemaCheck> checks = script_checks(
        shipped_catalogue(), "a.sql", "if object_id('pr_x') is not null drop procedure pr_x\r\nGO\r\n"
                 "create procedure pr_x as begin select 1 end\r\nGO\r\n"
                 "create proc [it's] as begin select 2 end\r\nGO\r\n");

    ASSERT_EQ(expected_of(checks), (std::vector<std::string>{"procedure pr_x", "procedure it's"}));
    EXPECT_EQ(checks[0].query, "select case when object_id(N'pr_x') is null then 0 else 1 end");
    EXPECT_EQ(checks[1].query, "select case when object_id(N'[it''s]') is null then 0 else 1 end");
    // Made by the rebuild, which ends the last step after its own statements.
    EXPECT_EQ(checks[0].made_by, rebuild_place() + " (script a.sql, batch 2)");
    EXPECT_EQ(checks[1].made_by, rebuild_place() + " (script a.sql, batch 3)");
}

// The check asks where the create put the object, not in the default schema,
// where a stale object of the same name would answer for a missing one.
TEST(ScriptChecks, AQualifiedNameIsCheckedWithEveryPartBracketed) {
    const std::vector<SchemaCheck> checks = script_checks(shipped_catalogue(), "q.sql",
                                                          "create procedure [sales].[p_sales] as begin end\r\nGO\r\n"
                                                          "create procedure sales.p_two as begin end\r\nGO\r\n"
                                                          "create procedure a.b.p_abc as begin end\r\nGO\r\n"
                                                          "create procedure pos..p_pos as begin end\r\nGO\r\n"
                                                          "create procedure [a.b].[p c] as begin end\r\n");

    ASSERT_EQ(expected_of(checks), (std::vector<std::string>{"procedure sales.p_sales", "procedure sales.p_two",
                                                             "procedure a.b.p_abc", "procedure pos..p_pos",
                                                             "procedure a.b.p c"}));
    const std::vector<std::string> names{"[sales].[p_sales]", "[sales].[p_two]", "[a].[b].[p_abc]", "[pos]..[p_pos]",
                                         "[a.b].[p c]"};
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(checks[i].query, "select case when object_id(N'" + names[i] + "') is null then 0 else 1 end");
}

// Neither a view nor a function gives a check, so the script yields one entry for the whole
// script, without a batch number, that is never sent.
TEST(ScriptChecks, AScriptThatCreatesNoProcedureOrTriggerIsOneCheckThatCannotBeAsked) {
    const std::vector<SchemaCheck> checks =
        script_checks(shipped_catalogue(), "v.sql", "create view v_a as select 1 as x\r\nGO\r\ncreate function fn_b() returns int\r\n");

    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].expected, "the objects of script v.sql");
    EXPECT_EQ(checks[0].made_by, rebuild_place() + " (script v.sql)");
    EXPECT_EQ(checks[0].query, "");
    EXPECT_EQ(checks[0].cannot_ask, "it creates no procedure or trigger to check");
}

// Scripts live in 32k under a fresh directory and the package beside it as db.dat; appending an
// empty part gives the script path its trailing separator.
struct PlanFixture : ::testing::Test {
    TempDir dir;
    std::filesystem::path scripts = dir.path() / "32k" / "";
    std::filesystem::path package = dir.path() / "db.dat";
    // The catalogue's own checks lead every plan, so their count marks where the added checks
    // start.
    const std::size_t catalogue_checks = expected_schema_checks(shipped_catalogue()).size();

    std::vector<std::string> planned_after_the_catalogue(const VerificationPlan& plan) const {
        // This sentinel makes a plan shorter than the catalogue fail the comparison with a
        // readable line rather than slicing past its end.
        if (plan.checks.size() < catalogue_checks) return {"fewer checks than the catalogue's"};
        return expected_of({plan.checks.begin() + std::ptrdiff_t(catalogue_checks), plan.checks.end()});
    }
};

// A.sql comes before b.sql, notes.txt is no script and adds nothing, and the package's check comes
// last; no problem is reported.
TEST_F(PlanFixture, TheCatalogueThenTheScriptsInNameOrderThenThePackage) {
    dir.write("32k/b.sql", procedure("pr_b"));
    dir.write("32k/A.sql", procedure("pr_a"));
    dir.write("32k/notes.txt", procedure("pr_not_a_script"));
    dir.write("db.dat", write_package({{"pr_p_MS.sql", procedure("pr_p")}}));

    const VerificationPlan plan = plan_verification(shipped_catalogue(), scripts, package, "MSS");

    EXPECT_EQ(plan.problems, std::vector<std::string>{});
    EXPECT_EQ(planned_after_the_catalogue(plan),
              (std::vector<std::string>{"procedure pr_a", "procedure pr_b", "encrypted procedure pr_p"}));
}

// A package with two extra bytes at its end is called damaged and adds no check, while the scripts
// are still checked; a missing directory and a missing package each give a problem and leave only
// the catalogue's checks.
TEST_F(PlanFixture, WhatCannotBeReadIsNamedAndTheRestIsStillChecked) {
    dir.write("32k/a.sql", procedure("pr_a"));
    dir.write("db.dat", write_package({{"pr_p_MS.sql", procedure("pr_p")}}) + "\r\n");

    const VerificationPlan damaged = plan_verification(shipped_catalogue(), scripts, package, "MSS");
    const VerificationPlan missing = plan_verification(shipped_catalogue(), dir.path() / "none" / "", dir.path() / "none.dat", "MSS");

    // ASCII paths, with the platform's separators.
    const auto shown = [&](const std::filesystem::path& path) { return (dir.path() / path).string(); };
    EXPECT_EQ(damaged.problems, std::vector<std::string>{"package " + shown("db.dat") + " is damaged"});
    EXPECT_EQ(planned_after_the_catalogue(damaged), std::vector<std::string>{"procedure pr_a"});
    const std::filesystem::path none_dir = std::filesystem::path("none") / "";
    EXPECT_EQ(missing.problems, (std::vector<std::string>{"script directory " + shown(none_dir) + " cannot be listed",
                                                          "package " + shown("none.dat") + " not found"}));
    EXPECT_EQ(missing.checks.size(), catalogue_checks);
}

// Empty paths mean nothing to read, not something missing: no problem is reported and only the
// catalogue's checks remain.
TEST_F(PlanFixture, NoScriptDirectoryAndNoPackageLeaveTheCatalogueAlone) {
    const VerificationPlan plan = plan_verification(shipped_catalogue(), {}, {}, "MSS");

    EXPECT_EQ(plan.problems, std::vector<std::string>{});
    EXPECT_EQ(plan.checks.size(), catalogue_checks);
}

}  // namespace
