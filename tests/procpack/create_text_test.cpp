/*
 * Pins down prepare_create_text, which takes one script entry in as_create and a starting drop
 * text in as_drop and returns a CreateTextOutcome. Across the rows, a prepared entry is split at
 * the go line before 'create '. The part before that line becomes as_drop, and the statement from
 * 'create ' on becomes as_create, with ' with ENCRYPTION ' inserted in its header or ', ENCRYPTION
 * ' added to a WITH list it already has. In every row whose outcome is not prepared, as_drop keeps
 * kOldDrop. Three tables feed one parameterized test; PrepareAgain runs every prepared text
 * through again, and PrepareBody checks wf_get_sql_go on a large body.
 */
#include "procpack/create_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Outcome = CreateTextOutcome;

// as_drop starts as this text in PrepareTest, so a row whose drop column is kOldDrop shows that
// the call left as_drop alone.
const std::string kOldDrop = "drop procedure pr_previous";
// 22 bytes: the 16-byte drop statement, CR LF, 'go' and CR LF; prepared rows expect as_drop to be
// the first 16 of them.
const std::string kDrop = "drop procedure p\r\ngo\r\n";

struct PrepareCase {
    std::string label;
    std::string entry;
    Outcome outcome;
    std::string create;  // as_create on return
    std::string drop;    // as_drop on return (it starts as kOldDrop)
};

void PrintTo(const PrepareCase& row, std::ostream* out) { *out << row.label; }

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// A drop and go line pushed so far that "create " starts at byte `at`
// (0-based) of the entry, by leading tabs and blank lines that trimming keeps.
std::string padded_to(std::size_t at) {
    // For padded_to(193): padding = 193 − 22 = 171, giving one tab (171 % 2) and 85 CR LF pairs
    // (170 bytes), then kDrop, 193 bytes in all. at must be at least kDrop.size().
    const std::size_t padding = at - kDrop.size();
    return std::string(padding % 2, '\t') + repeated("\r\n", int(padding / 2)) + kDrop;
}

// An entry of a drop statement, a "go" line and `create`, prepared into
// `prepared`, with "drop procedure p" as its drop statement.
PrepareCase prepared(const std::string& label, const std::string& create, const std::string& prepared) {
    // The entry is kDrop plus create; such a row always expects the prepared outcome and 'drop
    // procedure p' as as_drop.
    return {label, kDrop + create, Outcome::prepared, prepared, "drop procedure p"};
}

// The worked examples, the refusals and the 200-byte window for "create ".
std::vector<PrepareCase> statement_cases() {
    // 40001 bytes of header put 'begin' past byte 32768, which the begin_beyond_32768 row checks
    // is still found. In the window rows, at 193 the seven bytes of 'create ' are bytes 193 to
    // 199, the last of the first 200, and are accepted; at 194 they reach byte 200 and the entry
    // is no_create. The accepted drop is padded_to(193) without its last six bytes, CR LF go CR
    // LF.
    const std::string long_header = repeated("x", 40000) + "\r\n";
    // The clause goes right before the header's 'as', so 'p as' becomes 'p  with ENCRYPTION as'
    // with two spaces. A go line needs CR LF before it, matches 'go' in any case and takes no
    // blanks, and 'create' must be followed by a space, not a tab. no_begin and no_as leave the
    // statement without its drop part and without the clause; no_go_line still prepares as_create.
    // Text after the statement's own GO line gives text_after_go, with as_create cut just before
    // that line.
    return {
        {"procedure", "drop procedure pr_demo\r\ngo\r\ncreate procedure pr_demo\r\nas\r\nbegin\r\nselect 1\r\nend",
         Outcome::prepared, "create procedure pr_demo\r\n with ENCRYPTION as\r\nbegin\r\nselect 1\r\nend",
         "drop procedure pr_demo"},
        {"trigger", "drop trigger tr_demo\r\ngo\r\ncreate trigger tr_demo on t_demo\r\nfor insert\r\nas\r\nbegin\r\nend",
         Outcome::prepared, "create trigger tr_demo on t_demo\r\n with ENCRYPTION for insert\r\nas\r\nbegin\r\nend",
         "drop trigger tr_demo"},
        {"no_create", "  select 1  ", Outcome::no_create, "  select 1  ", kOldDrop},
        {"create_after_200_bytes", "--" + repeated("-", 200) + "\r\n" + kDrop + "create procedure p as begin end",
         Outcome::no_create, "--" + repeated("-", 200) + "\r\n" + kDrop + "create procedure p as begin end", kOldDrop},
        {"create_ends_at_byte_200", padded_to(193) + "create procedure p as begin end", Outcome::prepared,
         "create procedure p  with ENCRYPTION as begin end", padded_to(193).substr(0, 193 - 6)},
        {"create_ends_at_byte_201", padded_to(194) + "create procedure p as begin end", Outcome::no_create,
         padded_to(194) + "create procedure p as begin end", kOldDrop},
        {"no_begin", kDrop + "create procedure p as select 1", Outcome::no_begin, "create procedure p as select 1",
         kOldDrop},
        {"no_as", kDrop + "create procedure p\r\nbegin\r\nend", Outcome::no_as, "create procedure p\r\nbegin\r\nend",
         kOldDrop},
        {"no_go_line", "create procedure p\r\nas\r\nbegin\r\nend", Outcome::no_go_line,
         "create procedure p\r\n with ENCRYPTION as\r\nbegin\r\nend", kOldDrop},
        {"go_line_at_first_byte", "\r\ngo\r\ncreate procedure p as begin end", Outcome::no_go_line,
         "create procedure p  with ENCRYPTION as begin end", kOldDrop},
        {"bare_lf_before_go", "drop procedure p\ngo\ncreate procedure p as begin end", Outcome::no_go_line,
         "create procedure p  with ENCRYPTION as begin end", kOldDrop},
        {"capitals", "DROP PROCEDURE P\r\nGO\r\nCREATE PROCEDURE P\r\nAS\r\nBEGIN\r\nEND", Outcome::prepared,
         "CREATE PROCEDURE P\r\n with ENCRYPTION AS\r\nBEGIN\r\nEND", "DROP PROCEDURE P"},
        {"go_mixed_case", "drop procedure p\r\ngO\r\ncreate procedure p as begin end", Outcome::prepared,
         "create procedure p  with ENCRYPTION as begin end", "drop procedure p"},
        {"create_then_tab", kDrop + "create\tprocedure p as begin end", Outcome::no_create,
         kDrop + "create\tprocedure p as begin end", kOldDrop},
        {"spaces_trimmed", "   " + kDrop + "create procedure p as begin end   ", Outcome::prepared,
         "create procedure p  with ENCRYPTION as begin end", "drop procedure p"},
        // The GO line that database tools write after the statement ends it,
        // by the line rule of the script-directory rebuild.
        prepared("go_line_after_the_statement", "create procedure p as begin end\r\nGO\r\n",
                 "create procedure p  with ENCRYPTION as begin end"),
        prepared("go_line_then_blank_lines_and_blanks", "create procedure p as begin end\r\ngo\r\n\r\n \t\r\n  ",
                 "create procedure p  with ENCRYPTION as begin end"),
        prepared("go_as_the_last_line_after_lf", "create procedure p as begin end\nGo",
                 "create procedure p  with ENCRYPTION as begin end"),
        prepared("go_with_a_blank_is_no_go_line", "create procedure p as begin end\r\ngo \r\n",
                 "create procedure p  with ENCRYPTION as begin end\r\ngo \r\n"),
        prepared("spaces_in_front_of_the_go_line", "create procedure p as begin end  \r\nGO\r\n",
                 "create procedure p  with ENCRYPTION as begin end"),
        {"go_line_right_after_create", kDrop + "create \r\ngo\r\nx", Outcome::text_after_go, "create ", kOldDrop},
        {"text_after_the_go_line", kDrop + "create procedure p as begin end\r\nGO\r\nselect 1\r\n",
         Outcome::text_after_go, "create procedure p as begin end", kOldDrop},
        {"second_go_line", kDrop + "create procedure p as begin end\r\nGO\r\nGO\r\n", Outcome::text_after_go,
         "create procedure p as begin end", kOldDrop},
        {"go_line_in_the_header", kDrop + "create procedure p as\r\ngo\r\nbegin end", Outcome::text_after_go,
         "create procedure p as", kOldDrop},
        // Lines, not code: a GO line in a comment ends the statement, as it
        // ends a batch of the rebuild.
        {"go_line_in_a_comment", kDrop + "create procedure p as begin /*\r\ngo\r\n*/ end", Outcome::text_after_go,
         "create procedure p as begin /*", kOldDrop},
        prepared("begin_beyond_32768", "create procedure p\r\nas\r\n" + long_header + "begin\r\nend",
                 "create procedure p\r\n with ENCRYPTION as\r\n" + long_header + "begin\r\nend"),
    };
}

// One group per rule of the keyword search: GBK characters, code only, whole
// words, the window for "create ", and where the clause goes.
std::vector<PrepareCase> keyword_cases() {
    return {
        // A double-byte character is one character: its second byte 0x5D is
        // no closing bracket, and it joins the letters around it into a name.
        prepared("gbk_second_byte_is_no_bracket", "create procedure [pr\x81]as] as begin end",
                 "create procedure [pr\x81]as]  with ENCRYPTION as begin end"),
        prepared("gbk_character_joins_a_name", "create procedure \xB1\xA8\xB1\xED" "for\xC3\xC5\xB5\xEA as begin end",
                 "create procedure \xB1\xA8\xB1\xED" "for\xC3\xC5\xB5\xEA  with ENCRYPTION as begin end"),
        // Code only: comments (nested as the server nests them), strings, names.
        prepared("line_comment", "create procedure p -- for the report\r\n@x int\r\nas\r\nbegin end",
                 "create procedure p -- for the report\r\n@x int\r\n with ENCRYPTION as\r\nbegin end"),
        prepared("nested_block_comment", "create procedure p /* old /* nested */ for as */ @x int as begin end",
                 "create procedure p /* old /* nested */ for as */ @x int  with ENCRYPTION as begin end"),
        prepared("strings", "create procedure p @m char(6) = 'for''as', @s nchar(5) = N'begin' as begin end",
                 "create procedure p @m char(6) = 'for''as', @s nchar(5) = N'begin'  with ENCRYPTION as begin end"),
        prepared("bracketed_name", "create procedure [dbo].[pr for]]as] as begin end",
                 "create procedure [dbo].[pr for]]as]  with ENCRYPTION as begin end"),
        prepared("double_quoted_name", "create procedure \"dbo\".\"pr as begin\" as begin end",
                 "create procedure \"dbo\".\"pr as begin\"  with ENCRYPTION as begin end"),
        {"create_in_comment", "-- create procedure pr_old\r\n" + kDrop + "create procedure p as begin end",
         Outcome::prepared, "create procedure p  with ENCRYPTION as begin end",
         "-- create procedure pr_old\r\ndrop procedure p"},
        {"unclosed_comment_hides_begin", kDrop + "create procedure p as /* begin end", Outcome::no_begin,
         "create procedure p as /* begin end", kOldDrop},
        {"as_only_in_comment", kDrop + "create procedure p -- as\r\nbegin end", Outcome::no_as,
         "create procedure p -- as\r\nbegin end", kOldDrop},
        // Whole words: letters, digits, _ @ # $ on either side make a longer name.
        prepared("format_parameter", "create procedure pr_MS_format @format int\r\nas\r\nbegin\r\nend",
                 "create procedure pr_MS_format @format int\r\n with ENCRYPTION as\r\nbegin\r\nend"),
        prepared("before_date_parameter", "create procedure p @before_date datetime as begin end",
                 "create procedure p @before_date datetime  with ENCRYPTION as begin end"),
        prepared("begin_date_parameter", "create procedure pr_base @begin_date datetime as begin end",
                 "create procedure pr_base @begin_date datetime  with ENCRYPTION as begin end"),
        prepared("name_characters", "create procedure p @a$as int, @b#for int, @c2as int, @as int as begin end",
                 "create procedure p @a$as int, @b#for int, @c2as int, @as int  with ENCRYPTION as begin end"),
        {"create_inside_a_name", "drop procedure pr_on_create \r\ngo\r\ncreate procedure p as begin end",
         Outcome::prepared, "create procedure p  with ENCRYPTION as begin end", "drop procedure pr_on_create "},
        prepared("begin_at_end_of_text", "create procedure p as begin", "create procedure p  with ENCRYPTION as begin"),
        // The window: "create " inside a string of the first 200 bytes is no statement.
        {"create_in_string", "print 'create table'\r\ngo\r\ncreate procedure p as begin end", Outcome::prepared,
         "create procedure p  with ENCRYPTION as begin end", "print 'create table'"},
        // The clause: before a trigger's event or "for replication" ahead of
        // the first "as", else before that "as"; what follows it is body.
        prepared("after_trigger", "create trigger tr_x on t_x after insert, update as begin end",
                 "create trigger tr_x on t_x  with ENCRYPTION after insert, update as begin end"),
        prepared("instead_of_trigger", "create trigger tr_x on v_x\r\ninstead of delete\r\nas\r\nbegin end",
                 "create trigger tr_x on v_x\r\n with ENCRYPTION instead of delete\r\nas\r\nbegin end"),
        prepared("for_replication", "create procedure p @x int\r\nfor replication\r\nas\r\nbegin end",
                 "create procedure p @x int\r\n with ENCRYPTION for replication\r\nas\r\nbegin end"),
        prepared("cursor_after_as", "create procedure p\r\nas\r\ndeclare c cursor for select 1\r\nbegin end",
                 "create procedure p\r\n with ENCRYPTION as\r\ndeclare c cursor for select 1\r\nbegin end"),
        prepared("cast_after_as", "create procedure p @x int as\r\nset @x = cast(@x as int)\r\nbegin end",
                 "create procedure p @x int  with ENCRYPTION as\r\nset @x = cast(@x as int)\r\nbegin end"),
        prepared("comment_after_as", "create procedure p\r\nas -- fast path\r\nbegin end",
                 "create procedure p\r\n with ENCRYPTION as -- fast path\r\nbegin end"),
    };
}

// The header's own AS and an option list it holds already. The first six
// rows are the reference table; the rest pin down the word rules around them.
std::vector<PrepareCase> header_cases() {
    // When the header already has a WITH list, ', ENCRYPTION ' goes just before the AS that ends
    // the header, so 'with recompile\r\nas' becomes 'with recompile\r\n, ENCRYPTION as'. An 'as'
    // inside EXECUTE AS or a parameter's type does not end the header. A list that already holds
    // encryption, in any position, stays as it is. A WITH only in the body, in a default string,
    // or after a trigger's event is no header list, so the full clause goes in. A parameter's AS
    // alone gives no_as.
    return {
        prepared("recompile_list", "create procedure p @a int\r\nwith recompile\r\nas\r\nbegin",
                 "create procedure p @a int\r\nwith recompile\r\n, ENCRYPTION as\r\nbegin"),
        prepared("execute_as_owner", "create procedure p with execute as owner as begin",
                 "create procedure p with execute as owner , ENCRYPTION as begin"),
        prepared("parameter_as_type", "create procedure p (@code AS nvarchar(4)) AS BEGIN",
                 "create procedure p (@code AS nvarchar(4))  with ENCRYPTION AS BEGIN"),
        prepared("trigger_execute_as_caller", "create trigger t on x with execute as caller for insert as begin",
                 "create trigger t on x with execute as caller , ENCRYPTION for insert as begin"),
        prepared("encrypted_already", "create procedure p with encryption as begin",
                 "create procedure p with encryption as begin"),
        prepared("with_in_body", "create procedure p as set nocount on; with c as (select 1 x) select * from c begin",
                 "create procedure p  with ENCRYPTION as set nocount on; with c as (select 1 x) select * from c begin"),
        // A double-byte character belongs to the name it stands in.
        prepared("gbk_parameter_as_type", "create procedure p @\xBB\xE1\xD4\xB1 as int as begin end",
                 "create procedure p @\xBB\xE1\xD4\xB1 as int  with ENCRYPTION as begin end"),
        prepared("exec_comment_as", "create procedure p WITH EXEC /* who */ AS 'dbo', RECOMPILE AS BEGIN END",
                 "create procedure p WITH EXEC /* who */ AS 'dbo', RECOMPILE , ENCRYPTION AS BEGIN END"),
        prepared("encryption_later_in_list", "create procedure p with recompile, encryption\r\nas\r\nbegin end",
                 "create procedure p with recompile, encryption\r\nas\r\nbegin end"),
        prepared("encrypted_trigger", "create trigger t on x with encryption after update as begin end",
                 "create trigger t on x with encryption after update as begin end"),
        // Only code counts, and only before the place of the clause.
        prepared("encryption_in_comment", "create procedure p with recompile /* encryption */ as begin end",
                 "create procedure p with recompile /* encryption */ , ENCRYPTION as begin end"),
        prepared("with_in_default", "create procedure p @s varchar(9) = 'with' as begin end",
                 "create procedure p @s varchar(9) = 'with'  with ENCRYPTION as begin end"),
        prepared("with_append_after_event", "create trigger t on x for insert with append as begin end",
                 "create trigger t on x  with ENCRYPTION for insert with append as begin end"),
        {"only_parameter_as", kDrop + "create procedure p @a as int begin end", Outcome::no_as,
         "create procedure p @a as int begin end", kOldDrop},
    };
}

class PrepareTest : public ::testing::TestWithParam<PrepareCase> {};

// as_drop starts as kOldDrop so refusals that leave it alone are visible; describe(row.outcome) is
// printed beside a wrong outcome.
TEST_P(PrepareTest, LeavesTheExpectedTextsInBothArguments) {
    const PrepareCase& row = GetParam();
    std::string as_create = row.entry;
    std::string as_drop = kOldDrop;
    EXPECT_EQ(prepare_create_text(as_create, as_drop), row.outcome) << describe(row.outcome);
    EXPECT_EQ(as_create, row.create);
    EXPECT_EQ(as_drop, row.drop);
}

// The three tables share one test body; the prefixes Statements, Keywords and Header keep their
// test names apart.
INSTANTIATE_TEST_SUITE_P(Statements, PrepareTest, ::testing::ValuesIn(statement_cases()),
                         [](const auto& row) { return row.param.label; });
INSTANTIATE_TEST_SUITE_P(Keywords, PrepareTest, ::testing::ValuesIn(keyword_cases()),
                         [](const auto& row) { return row.param.label; });
INSTANTIATE_TEST_SUITE_P(Header, PrepareTest, ::testing::ValuesIn(header_cases()),
                         [](const auto& row) { return row.param.label; });

// A prepared statement asks for encryption already, so it passes through a
// second preparation as it is.
TEST(PrepareAgain, PreparedStatementPreparesToItself) {
    // no_go_line rows are included because their create text is prepared too. Each text is fed
    // again behind a drop line and a GO line, with as_drop starting empty, and must come back
    // unchanged with 'drop procedure p' as drop, so a clause already present is recognised and
    // never added twice.
    for (const auto& cases : {statement_cases(), keyword_cases(), header_cases()})
        for (const PrepareCase& row : cases) {
            if (row.outcome != Outcome::prepared && row.outcome != Outcome::no_go_line) continue;
            SCOPED_TRACE(row.label);
            std::string as_create = "drop procedure p\r\nGO\r\n" + row.create;
            std::string as_drop;
            EXPECT_EQ(prepare_create_text(as_create, as_drop), Outcome::prepared);
            EXPECT_EQ(as_create, row.create);
            EXPECT_EQ(as_drop, "drop procedure p");
        }
}

// 17 bytes is the inserted ' with ENCRYPTION ': a space, 'with', a space, the ten letters of
// ENCRYPTION and a space. kDrop's 22 bytes leave as_create, so the final size is create plus body
// plus 17. The last body.size() bytes must equal the body, and erasing the clause must give create
// + body back exactly, so nothing else moved in a body of over 70000 bytes ending in double-byte
// text.
TEST(PrepareBody, ClauseAddsSeventeenBytesAndTheBodyStaysByteForByte) {
    const std::string create = "create procedure p @n int\r\nas\r\n";
    const std::string body = "begin\r\n" + std::string(70000, 'y') + "\xd6\xd0\xce\xc4\r\nend\r\n";
    std::string as_create = kDrop + create + body;
    std::string as_drop;
    ASSERT_TRUE(wf_get_sql_go(as_create, as_drop));
    EXPECT_EQ(as_create.size(), create.size() + body.size() + 17);
    EXPECT_EQ(as_create.substr(as_create.size() - body.size()), body);
    EXPECT_EQ(as_create.erase(as_create.find(" with ENCRYPTION "), 17), create + body);
}

}  // namespace
