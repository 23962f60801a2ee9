/*
 * Pins the package byte layout and the code that reads it back. write_package lays out each entry
 * as a six-byte head, the name, a four-byte body head, the script reversed byte for byte and a
 * four-byte body end, with a four-byte end marker after the last entry. split_package returns
 * EntryView items holding reversed bodies, plus a damaged flag and the offset where splitting
 * stopped. first_entry_lost finds the first entry whose name or script makes the written package
 * split back differently. The tests cover layout, round trips, whole-file reads at several sizes,
 * damage and lost entries.
 */
#include "procpack/package_format.h"

#include "runtime/files.h"
#include "runtime/codepage.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Entries = std::vector<PackageEntry>;

// Copies each view's name and reverses its body again, so a split compares directly with the
// entries that were written.
Entries owned(const PackageSplit& split) {
    Entries entries;
    for (const EntryView& view : split.entries) entries.push_back({std::string(view.name), reverse_bytes(view.reversed_body)});
    return entries;
}

TEST(PackageLayout, EntryIsHeadNameBodyHeadReversedScriptBodyEndThenEndMarker) {
    const std::string package = write_package({{"a.sql", "abc\r\n"}, {"b.sql", ""}});
    // Worked example: "abc\r\n" reversed is "\n\rcba". The empty script leaves the body head
    // directly followed by the body end.
    EXPECT_EQ(package, "$$$$$$a.sql^^^^\n\rcba####$$$$$$b.sql^^^^####@@@@");
}

TEST(PackageLayout, NoEntriesIsTheEndMarkerAlone) {
    EXPECT_EQ(write_package({}), "@@@@");
    const PackageSplit split = split_package("@@@@");
    EXPECT_FALSE(split.damaged);
    EXPECT_TRUE(split.entries.empty());
}

TEST(PackageLayout, RoundTripKeepsGbkTextAndLineEndsByteForByte) {
    const Entries entries = {
        {to_ansi("过程_MS.sql"), to_ansi("drop procedure p\r\ngo\r\n-- 注释：商品\r\ncreate procedure p as begin end\r\n")},
        {"empty.sql", ""},
        {"lf_only.sql", "line\nline\n"},
    };
    const std::string package = write_package(entries);
    const PackageSplit split = split_package(package);
    ASSERT_FALSE(split.damaged);
    EXPECT_EQ(owned(split), entries);
}

TEST(PackageLayout, NameHeadIsSkippedWithoutBeingCompared) {
    // The six X's show that the head is skipped by its length and its bytes are never checked.
    const PackageSplit split = split_package("XXXXXXname.sql^^^^ydob####@@@@");
    ASSERT_FALSE(split.damaged);
    EXPECT_EQ(owned(split), (Entries{{"name.sql", "body"}}));
}

struct SizeCase {
    const char* label;
    std::size_t package_size;
};

class PackageFileSizeTest : public ::testing::TestWithParam<SizeCase> {};

// Sizes around the 32,765-byte pieces in which packages used to be read.
TEST_P(PackageFileSizeTest, ReadsTheWholeFileAndSplitsIt) {
    // The package size with an empty script. Subtracting it makes the script fill the file to
    // exactly package_size bytes.
    const std::string overhead = write_package({{"big.sql", ""}});
    std::string script(GetParam().package_size - overhead.size(), 'x');
    // Distinct first and last bytes make a lost or repeated byte at either end of the read show
    // up.
    script.front() = 'A';
    script.back() = 'Z';
    TempDir dir;
    const auto path = dir.write("db.dat", write_package({{"big.sql", script}}));
    std::string bytes;
    // A path converted with to_ansi is passed here, while the missing-file test passes a
    // filesystem path; read_whole_file takes both.
    ASSERT_TRUE(read_whole_file(to_ansi(path.string()), bytes));
    ASSERT_EQ(bytes.size(), GetParam().package_size);
    EXPECT_EQ(owned(split_package(bytes)), (Entries{{"big.sql", script}}));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PackageFileSizeTest,
                         ::testing::Values(SizeCase{"one_piece", 32765}, SizeCase{"one_byte_over", 32766},
                                           SizeCase{"three_pieces", 65531}),
                         [](const auto& row) { return std::string(row.param.label); });

TEST(PackageFile, MissingFileFailsToRead) {
    TempDir dir;
    // Starts non-empty so the test shows that a failed read also clears the output.
    std::string bytes = "stale";
    EXPECT_FALSE(read_whole_file(dir.path() / "db.dat", bytes));
    EXPECT_EQ(bytes, "");
}

struct DamageCase {
    const char* label;
    std::string package;
    // Entries split successfully before the damage.
    std::size_t entries_before;
    // Byte offset at which splitting stopped.
    std::size_t damage_offset;
};

class DamagedPackageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPackageTest, IsReportedWhereTheSplittingStops) {
    const PackageSplit split = split_package(GetParam().package);
    EXPECT_TRUE(split.damaged);
    EXPECT_EQ(split.entries.size(), GetParam().entries_before);
    EXPECT_EQ(split.damage_offset, GetParam().damage_offset);
}

// Offsets of 22 point just past this entry. Worked example: for kGood + "@@@", one entry splits
// and the damage lies at offset 22, where the short marker begins.
const std::string kGood = "$$$$$$a.sql^^^^cba####";  // 22 bytes

// Trailing line ends, a doubled marker and a stray body end all count as damage, so the end marker
// must be exactly the last four bytes.
INSTANTIATE_TEST_SUITE_P(
    Packages, DamagedPackageTest,
    ::testing::Values(DamageCase{"empty", "", 0, 0},
                      DamageCase{"truncated_end_marker", kGood + "@@@", 1, 22},
                      DamageCase{"line_end_after_end_marker", kGood + "@@@@\r\n", 1, 22},
                      DamageCase{"end_marker_twice", kGood + "@@@@@@@@", 1, 22},
                      DamageCase{"no_end_marker", kGood, 1, 22},
                      DamageCase{"truncated_body_end", "$$$$$$a.sql^^^^cba###", 0, 0},
                      DamageCase{"no_body_head", kGood + "$$$$$$b.sqlcba####@@@@", 1, 22},
                      DamageCase{"shorter_than_name_head", "$$^^####@@@@", 0, 0},
                      DamageCase{"body_head_inside_name_head", "$$^^^^cba####@@@@", 0, 0},
                      DamageCase{"body_end_before_end_marker", kGood + "####@@@@", 1, 22}),
    [](const auto& row) { return std::string(row.param.label); });

struct LostCase {
    const char* label;
    Entries entries;
    std::size_t lost;  // entries.size() when all come back
};

class LostEntryTest : public ::testing::TestWithParam<LostCase> {};

TEST_P(LostEntryTest, NamesTheFirstEntryThatDoesNotSplitBack) {
    const Entries& entries = GetParam().entries;
    // Worked example: script "#x" reverses to "x#", and its hash followed by the body end gives
    // five hashes. Splitting then takes the first four as the body end, one byte early, so entry 0
    // is lost.
    EXPECT_EQ(first_entry_lost(write_package(entries), entries), GetParam().lost);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, LostEntryTest,
    ::testing::Values(LostCase{"none", {}, 0},
                      LostCase{"markers_that_do_not_clash", {{"a$$.sql", "@@@@ ^^^^ ###"}, {"^b.sql", "x^"}}, 2},
                      LostCase{"body_end_in_a_script", {{"a.sql", "ok"}, {"b.sql", "-- ####"}}, 1},
                      LostCase{"script_begins_with_a_hash", {{"a.sql", "#x"}}, 0},
                      LostCase{"name_ends_with_a_caret", {{"a.sql", "ok"}, {"b^", "ok"}}, 1},
                      LostCase{"body_head_in_a_name", {{"a^^^^b.sql", "ok"}}, 0},
                      LostCase{"body_end_in_a_name", {{"a####.sql", "ok"}}, 0},
                      LostCase{"script_splits_into_a_further_entry", {{"a.sql", "z^^^^y$$$$$$####"}, {"b.sql", "ok"}}, 0}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
