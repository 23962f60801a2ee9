#include "procpack/sql_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct PartsCase {
    std::string label;
    std::string text;
    std::string parts;  // per byte: c code, m comment, s string, q quoted name
};

void PrintTo(const PartsCase& row, std::ostream* out) { *out << row.label; }

// Each piece's letter, repeated over its bytes.
std::string parts_of(const std::string& text) {
    const char letters[] = {'c', 'm', 's', 'q'};
    std::string parts;
    for (SqlScanner scan(text); !scan.done(); scan.next()) {
        parts.resize(scan.at(), parts.empty() ? '?' : parts.back());
        parts += letters[int(scan.part())];
    }
    parts.resize(text.size(), parts.empty() ? '?' : parts.back());
    return parts;
}

class PartsTest : public ::testing::TestWithParam<PartsCase> {};

TEST_P(PartsTest, ClassifiesEachByte) { EXPECT_EQ(parts_of(GetParam().text), GetParam().parts); }

INSTANTIATE_TEST_SUITE_P(
    Texts, PartsTest,
    ::testing::ValuesIn(std::vector<PartsCase>{
        {"line_comment_ends_before_the_line_end", "a--b\r\nc", "cmmmccc"},
        {"block_comments_nest", "/*a/*b*/c*/d", "mmmmmmmmmmmc"},
        {"star_slash_after_the_opening_slash_star", "/*/x*/y", "mmmmmmc"},
        {"doubled_quote_stays_in_the_string", "'it''s'x", "sssssssc"},
        {"unicode_string", "N'a'", "csss"},
        {"doubled_bracket_stays_in_the_name", "[a]]b]c", "qqqqqqc"},
        {"double_quoted_name", "\"a\"\"b\"c", "qqqqqqc"},
        {"second_byte_0x5D_closes_nothing", "[\x81]]x", "qqqqc"},
        {"comment_marks_inside_a_string", "'--/*'x", "ssssssc"},
        {"quote_inside_a_comment", "-- 'a\nb", "mmmmmcc"},
        {"unclosed_comment_runs_to_the_end", "x/* a", "cmmmm"},
        {"lead_byte_at_the_end", "a\x81", "cc"},
        // A lead byte pairs only with a trail byte: before a quote it stands
        // alone, and the quote opens or closes a string as it does on the server.
        {"quote_after_a_lead_byte_opens_a_string", "\x81'a'x", "csssc"},
        {"quote_after_a_lead_byte_closes_a_string", "'\x81'x", "sssc"},
    }),
    [](const auto& row) { return row.param.label; });

TEST(FindCodeWord, FirstListedWordWinsAtOnePlace) {
    EXPECT_EQ(find_code_word("x for y", {"after", "for"}), 2u);
    EXPECT_EQ(find_code_word("create\tx", {"create "}), std::string_view::npos);
    EXPECT_EQ(find_code_word("createx create ", {"create "}), 8u);
    EXPECT_EQ(find_code_word("", {"as"}), std::string_view::npos);
}

}  // namespace
