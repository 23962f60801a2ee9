// Filling a list box from a real directory.

#include "runtime/codepage.h"
#include "runtime/list_box.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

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

    list.fill_from_directory(dir.ansi(), "*.sql");

    EXPECT_EQ(list.items(), (Items{"A.sql", "b.sql", "C.SQL", to_ansi("会员.sql")}));
    EXPECT_EQ(list.item(4), "\xBB\xE1\xD4\xB1.sql");
}

TEST(ListBoxListing, MissingDirectoryGivesAnEmptyListInsteadOfTheOldItems) {
    TempDir dir;
    ListBox list;
    list.insert(1, "old.sql");
    ResetCounter observer;
    list.set_observer(&observer);

    list.fill_from_directory(dir.ansi() + "missing", "*.sql");

    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(observer.resets, 1);
}

}  // namespace
