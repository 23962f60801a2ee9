#include "runtime/sql_quoting.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlQuoting, DoublesTheClosingMarkButNotATrailByteOfACharacter) {
    EXPECT_EQ(bracketed("my shop"), "[my shop]");
    EXPECT_EQ(bracketed("a]b"), "[a]]b]");
    // "\xB1\x5D" is one GBK character whose second byte reads as ']'.
    EXPECT_EQ(bracketed("\xB1\x5D]"), "[\xB1\x5D]]]");
    EXPECT_EQ(unicode_literal("it's"), "N'it''s'");
    EXPECT_EQ(unicode_literal("\xC9\xCC'"), "N'\xC9\xCC'''");
}

}  // namespace
