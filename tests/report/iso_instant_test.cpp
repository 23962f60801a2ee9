/*
 * Tests iso8601_seconds. Every offset form of one instant must give the same Unix seconds. Text
 * with no explicit offset, another shape or a field out of range must give std::nullopt.
 */
#include "report/iso_instant.h"

#include <gtest/gtest.h>

namespace {

// 2026-12-13T06:00:00Z
constexpr std::int64_t kSixUtc = 1797141600;

TEST(Iso8601Seconds, OneInstantInEveryForm) {
    // For example, 14:00+08:00 less eight hours is 06:00Z. 23:00-07:00 on the 12th plus seven
    // hours rolls to 06:00 on the 13th. The fraction .999999 is dropped, not rounded up.
    for (const char* text : {"2026-12-13T06:00:00Z", "2026-12-13T14:00:00+08:00", "2026-12-13T00:30:00-05:30",
                             "2026-12-13T06:00:00.999999Z", "2026-12-12T23:00:00-07:00", "2026-12-13T06:00:00+00:00"})
        EXPECT_EQ(iso8601_seconds(text), kSixUtc) << text;
    EXPECT_EQ(iso8601_seconds("1970-01-01T00:00:00Z"), 0);
    EXPECT_EQ(iso8601_seconds("2024-02-29T00:00:00Z"), 1709164800);  // a leap day
}

TEST(Iso8601Seconds, NoInstantWithoutAnOffsetOrWithAFieldOutOfRange) {
    for (const char* text : {"", "2026-12-13T06:00:00", "2026-12-13 06:00:00Z", "2026-12-13T06:00Z",
                             "2026-12-13T06:00:00z", "2026-12-13T06:00:00+0800", "2026-12-13T06:00:00+08",
                             "2026-12-13T06:00:00.Z", "2026-12-13T06:00:00Z ", "2026-13-13T06:00:00Z",
                             "2026-02-30T06:00:00Z", "2026-12-13T24:00:00Z", "2026-12-13T06:60:00Z",
                             "2026-12-13T06:00:60Z", "2026-12-13T06:00:00+24:00", "2026-12-13T06:00:00+08:60",
                             "2026-1a-13T06:00:00Z", "20261213T060000Z"})
        EXPECT_EQ(iso8601_seconds(text), std::nullopt) << text;
}

}  // namespace
