/*
 * Tests script_problems, which reads one procedure script and returns the problems it finds in a
 * fixed order, and problem_and_remedy, which gives the advice text for a problem. Sound scripts
 * are built from a drop part and a create part with CR LF line ends. Each row then breaks one
 * rule: structure, line ends, or text that is not GBK.
 */
#include "procpack/script_problems.h"

#include "runtime/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Problem = ScriptProblem;

// Together these two form a sound script. The drop part ends with the GO line, and the create part
// has create, as, begin and end on lines of their own.
const std::string kDrop = "drop procedure p\r\ngo\r\n";
const std::string kCreate = "create procedure p\r\nas\r\nbegin\r\nselect 1\r\nend\r\n";

struct ProblemCase {
    std::string label;
    std::string script;
    std::vector<Problem> problems;
};

// Makes gtest print the row's label instead of the raw script bytes.
void PrintTo(const ProblemCase& row, std::ostream* out) { *out << row.label; }

// Each found CR is erased. The search restarts at the same index, where the LF has now moved, so
// "a\r\nb\r\n" becomes "a\nb\n".
std::string with_lf_only(std::string text) {
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
    return text;
}

class ScriptProblemsTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(ScriptProblemsTest, FindsWhatTheInstallerWouldRefuseOrGarble) {
    // The comparison covers the whole vector, so both which problems are found and their order
    // count.
    EXPECT_EQ(script_problems(GetParam().script), GetParam().problems);
}

// One CR LF among LF ends is enough to avoid lf_only. When several problems occur together,
// not_gbk comes first, then lf_only, then the structural ones.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptProblemsTest,
    ::testing::ValuesIn(std::vector<ProblemCase>{
        {"sound", kDrop + kCreate, {}},
        {"sound_with_gbk_chinese", kDrop + to_ansi("-- 会员积分\r\n") + kCreate + to_ansi("-- 商品\r\n"), {}},
        {"sound_with_the_go_line_tools_write", kDrop + kCreate + "GO\r\n", {}},
        // The preparation's refusals.
        {"no_create", "select 1\r\n", {Problem::no_create}},
        {"no_begin", kDrop + "create procedure p as select 1\r\n", {Problem::no_begin}},
        {"no_as", kDrop + "create procedure p\r\nbegin\r\nend\r\n", {Problem::no_as}},
        {"no_go_line", kCreate, {Problem::no_go_line}},
        {"text_after_go", kDrop + kCreate + "GO\r\nselect 1\r\n", {Problem::text_after_go}},
        // Line ends: the missing CR before "go" is the one thing to mend.
        {"lf_only", with_lf_only(kDrop + kCreate), {Problem::lf_only}},
        {"lf_only_and_no_begin", with_lf_only(kDrop + "create procedure p as select 1\r\n"),
         {Problem::lf_only, Problem::no_begin}},
        {"one_crlf_among_lfs", "drop procedure p\r\ngo\r\ncreate procedure p\nas\nbegin\nend\n", {}},
        // Text that is not GBK.
        {"utf8_with_byte_order_mark", "\xEF\xBB\xBF" + kDrop + kCreate, {Problem::not_gbk}},
        {"utf8_chinese", kDrop + "-- \xE4\xBC\x9A\xE5\x91\x98\r\n" + kCreate, {Problem::not_gbk}},
        {"invalid_gbk_byte", kDrop + kCreate + "-- \xFF\r\n", {Problem::not_gbk}},
        {"lead_byte_at_the_end", kDrop + kCreate + "\xB1", {Problem::not_gbk}},
        {"utf8_lf_only_without_create", "-- \xE4\xBC\x9A\nselect 1\n",
         {Problem::not_gbk, Problem::lf_only, Problem::no_create}},
    }),
    [](const auto& row) { return row.param.label; });

// Only these two texts are checked; each one names the problem and then the action to take.
TEST(ProblemAndRemedy, SaysWhatToDo) {
    EXPECT_STREQ(problem_and_remedy(Problem::lf_only), "the lines end in LF only; the installer needs CR LF");
    EXPECT_STREQ(problem_and_remedy(Problem::text_after_go),
                 "text after the GO line that ends the create statement; move it to a script of its own");
}

}  // namespace
