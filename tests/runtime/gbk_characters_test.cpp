// One reading of GBK bytes for the code that walks characters, the
// conversion to Unicode and the quoting of names and texts: where they
// disagree, a quote or a bracket that the quoting took for half of a
// character reaches the server as a quote or a bracket.

#include "runtime/ascii_text.h"
#include "runtime/codepage.h"
#include "runtime/sql_quoting.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct GbkCase {
    const char* label;
    std::string ansi;
    std::vector<std::size_t> lengths;  // of each character, as the walk takes them
    std::u16string utf16;
    std::string utf8;
    std::optional<std::string> bracketed;  // none: refused
    std::optional<std::string> literal;
};

std::vector<std::size_t> character_lengths(std::string_view text) {
    std::vector<std::size_t> lengths;
    for (std::size_t at = 0; at < text.size(); at += lengths.back()) lengths.push_back(gbk_character_length(text, at));
    return lengths;
}

class GbkCharacterTest : public ::testing::TestWithParam<GbkCase> {};

TEST_P(GbkCharacterTest, WalkConversionAndQuotingReadTheBytesAlike) {
    const GbkCase& row = GetParam();
    EXPECT_EQ(character_lengths(row.ansi), row.lengths);
    EXPECT_EQ(ansi_to_utf16(row.ansi), row.utf16);
    EXPECT_EQ(from_ansi(row.ansi), row.utf8);
    EXPECT_EQ(bracketed(row.ansi), row.bracketed);
    EXPECT_EQ(unicode_literal(row.ansi), row.literal);
}

const std::nullopt_t refused = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Bytes, GbkCharacterTest,
    ::testing::Values(
        // 0x80 is the euro sign of code page 936, a character of its own.
        GbkCase{"byte_0x80_alone", "a\x80]", {1, 1, 1}, u"a\u20AC]", "a\u20AC]", "[a\x80]]]", "N'a\x80]'"},
        GbkCase{"byte_0xFF_alone", "a\xFF'", {1, 1, 1}, u"a\uFFFD'", "a\uFFFD'", refused, refused},
        GbkCase{"lead_byte_before_a_quote", "a\x81'b", {1, 1, 1, 1}, u"a\uFFFD'b", "a\uFFFD'b", refused, refused},
        GbkCase{"lead_byte_before_0x7F", "\x81\x7F", {1, 1}, u"\uFFFD\x7F", "\uFFFD\x7F", refused, refused},
        GbkCase{"lead_byte_at_the_end", "a\x81", {1, 1}, u"a\uFFFD", "a\uFFFD", refused, refused},
        GbkCase{"lead_byte_then_bracket_is_a_character", "\x81]]", {2, 1}, u"乚]", "乚]", "[\x81]]]]", "N'\x81]]'"},
        // Well formed but not assigned: one character, one U+FFFD, its
        // trail byte never a ']' of its own.
        GbkCase{"unassigned_pair", "\xA1]]", {2, 1}, u"\uFFFD]", "\uFFFD]", "[\xA1]]]]", "N'\xA1]]'"},
        GbkCase{"trail_byte_0x5C", "\x81\\'", {2, 1}, u"乗'", "乗'", "[\x81\\']", "N'\x81\\'''"},
        GbkCase{"trail_byte_0x5D", "\xB1]", {2}, u"盷", "盷", "[\xB1]]", "N'\xB1]'"},
        GbkCase{"trail_byte_0x7C", "\x81|", {2}, u"亅", "亅", "[\x81|]", "N'\x81|'"},
        GbkCase{"lead_byte_as_trail_byte", "\x81\x81'", {2, 1}, u"亖'", "亖'", "[\x81\x81']", "N'\x81\x81'''"}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
