// Filling a list box from a real directory.

#include "runtime/codepage.h"
#include "runtime/list_box.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using Items = std::vector<std::string>;

struct ResetCounter : ListObserver {
    int resets = 0;
    void line_inserted(const ListBox&, int, const std::string&) override {}
    void list_reset(const ListBox&) override { ++resets; }
};

TEST(ListBoxListing, OrdinaryMatchingFilesSortedIgnoringCase) {
    TempDir dir;
    for (const char* name : {"b.sql", "A.sql", "C.SQL", "会员.sql", "notes.txt", "sql", "a.sql.bak"}) dir.write(name, "x");
    std::filesystem::create_directory(dir.path() / "x.sql");
    ListBox list;

    const ListingReport report = list.fill_from_directory(dir.path(), "*.sql");

    EXPECT_EQ(list.items(), (Items{"A.sql", "b.sql", "C.SQL", to_ansi("会员.sql")}));
    // Each item keeps its file as the file system names it.
    EXPECT_EQ(list.file_name(4), std::filesystem::path(u8"会员.sql"));
    EXPECT_EQ(list.file_name(5), std::filesystem::path());
    EXPECT_EQ(list.item(4), "\xBB\xE1\xD4\xB1.sql");
    EXPECT_TRUE(report.listed);
    EXPECT_TRUE(report.names_without_gbk.empty());
}

TEST(ListBoxListing, NameWithoutGbkFormIsLeftOutAndReported) {
    TempDir dir;
#ifdef _WIN32
    // Names are UTF-16 there: a character that GBK lacks, a Korean syllable.
    const char* const odd = "bad\xED\x95\x9C.sql";
#else
    // Not even UTF-8: a name that only a file system of byte names holds.
    const char* const odd = "bad\xFF.sql";
#endif
    for (const char* name : {"a.sql", "\xF0\x9F\x98\x80.sql", "\xF0\x9F\x98\x80.txt", odd}) dir.write(name, "x");
    ListBox list;

    ListingReport report = list.fill_from_directory(dir.path(), "*.sql");

    EXPECT_EQ(list.items(), (Items{"a.sql"}));
    std::sort(report.names_without_gbk.begin(), report.names_without_gbk.end());
    EXPECT_EQ(report.names_without_gbk, (Items{"?.sql", "bad?.sql"}));
}

TEST(ListBoxListing, MissingDirectoryGivesAnEmptyListInsteadOfTheOldItems) {
    TempDir dir;
    ListBox list;
    list.insert(1, "old.sql");
    ResetCounter observer;
    list.set_observer(&observer);

    EXPECT_FALSE(list.fill_from_directory(dir.path() / "missing", "*.sql").listed);

    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(observer.resets, 1);
}

}  // namespace
