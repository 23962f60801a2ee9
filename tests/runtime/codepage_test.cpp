// Conversion between the system code page, GBK, and UTF-8 or UTF-16.

#include "runtime/codepage.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* label;
    std::string utf8;
    std::string gbk;
    std::u16string utf16;
};

class CodepageTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(CodepageTest, ConvertsBothWaysWithoutLoss) {
    EXPECT_EQ(to_ansi(GetParam().utf8), GetParam().gbk);
    EXPECT_EQ(from_ansi(GetParam().gbk), GetParam().utf8);
    std::string out;
    ASSERT_TRUE(try_to_ansi(GetParam().utf8, out));
    EXPECT_EQ(out, GetParam().gbk);
    EXPECT_EQ(ansi_to_utf16(GetParam().gbk), GetParam().utf16);
    EXPECT_EQ(utf16_to_ansi(GetParam().utf16), GetParam().gbk);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CodepageTest,
    ::testing::Values(TextCase{"empty", "", "", u""},
                      TextCase{"ascii", "select 1\r\n", "select 1\r\n", u"select 1\r\n"},
                      TextCase{"chinese", "储值卡余额", "\xB4\xA2\xD6\xB5\xBF\xA8\xD3\xE0\xB6\xEE", u"储值卡余额"},
                      TextCase{"mixed", "p_会员 as", "p_\xBB\xE1\xD4\xB1 as", u"p_会员 as"},
                      // GBK's second byte may be an ASCII brace: one character all the same.
                      TextCase{"trail_byte_brace", "皚亄", "\xB0\x7D\x81\x7B", u"皚亄"}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(CodepageLoss, ExactConversionRefusesACharacterOutsideGbk) {
    const std::string emoji = "a\xF0\x9F\x98\x80";
    std::string out = "kept";
    EXPECT_FALSE(try_to_ansi(emoji, out));
    EXPECT_FALSE(try_utf16_to_ansi(u"a\U0001F600", out));
    EXPECT_FALSE(try_utf16_to_ansi(std::u16string{u'a', char16_t(0xD800)}, out));
    // An invalid byte, and a pair that GBK does not assign (code page 936
    // would make it a private-use character), on every system alike.
    EXPECT_FALSE(try_from_ansi("a\x81'", out));
    EXPECT_FALSE(try_from_ansi("\xA1\x5D", out));
    EXPECT_FALSE(try_from_ansi("\xAA\xA1", out));
    EXPECT_EQ(out, "kept");
    ASSERT_TRUE(try_utf16_to_ansi(u"p_会员", out));
    EXPECT_EQ(out, "p_\xBB\xE1\xD4\xB1");
}

TEST(CodepageLoss, LenientConversionReplacesEachLostCharacterOnce) {
    EXPECT_EQ(to_ansi("a\xF0\x9F\x98\x80" "b\xF0\x9F\x98\x80"), "a?b?");
    EXPECT_EQ(from_ansi("a\xFF"), "a\xEF\xBF\xBD");
    // A surrogate pair is one character; a lone surrogate is one too.
    EXPECT_EQ(utf16_to_ansi(u"a\U0001F600b\U0001F600"), "a?b?");
    EXPECT_EQ(utf16_to_ansi(std::u16string{u'a', char16_t(0xD800), u'b'}), "a?b");
    EXPECT_EQ(ansi_to_utf16("a\xFF"), u"a\uFFFD");
}

}  // namespace
