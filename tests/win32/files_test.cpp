// The program's file access on Windows: GBK paths with backslashes, Chinese
// names in the real file system, the current directory and directory
// listings. Run under code page 936 and again under 1252: a store computer's
// files are found whatever the system code page is.

#include "procpack/builder.h"
#include "procpack/package_format.h"
#include "recording_operator.h"
#include "runtime/codepage.h"
#include "runtime/files.h"
#include "runtime/list_box.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// A name as the file system holds it, from UTF-8.
fs::path name(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

TEST(WindowsFiles, GbkPathsWithBackslashesNameTheFilesByTheirChineseNames) {
    TempDir dir;
    const std::string file = dir.ansi() + to_ansi("门店\\会员.sql");
    fs::create_directory(dir.path() / name("门店"));

    ASSERT_TRUE(replace_file(file, "select '会员'\r\n"));

    EXPECT_TRUE(fs::is_regular_file(dir.path() / name("门店") / name("会员.sql")));
    EXPECT_TRUE(file_exists(file));
    EXPECT_FALSE(file_exists(dir.ansi() + to_ansi("门店\\会员.bak")));
    std::string bytes;
    ASSERT_TRUE(read_whole_file(file, bytes));
    EXPECT_EQ(bytes, "select '会员'\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / name("门店")), fs::directory_iterator()), 1)
        << "the temporary file of the replacement is left behind";
}

TEST(WindowsFiles, CurrentDirectoryIsTheGbkPathWithBackslashes) {
    TempDir dir;
    const fs::path chinese = dir.path() / name("升级工具");
    fs::create_directory(chinese);
    const fs::path before = fs::current_path();
    fs::current_path(chinese);

    const std::string here = current_directory();

    fs::current_path(before);
    EXPECT_EQ(here, dir.ansi() + to_ansi("升级工具"));
    EXPECT_EQ(here.find('/'), std::string::npos) << here;
}

TEST(WindowsFiles, ListingGivesGbkNamesAndReportsNamesWithoutAGbkForm) {
    TempDir dir;
    for (const char* file : {"b.sql", "会员.sql", "\xF0\x9F\x98\x80.sql", "过程.SQL"}) dir.write(file, "x");
    ListBox list;

    const ListingReport report = list.fill_from_directory(dir.ansi(), "*.sql");

    EXPECT_EQ(list.items(), (Lines{"b.sql", to_ansi("过程.SQL"), to_ansi("会员.sql")}));
    EXPECT_EQ(report.names_without_gbk, Lines{"?.sql"});
}

TEST(WindowsFiles, BuilderPacksChineseNamedScriptsOfABackslashDirectory) {
    TempDir dir;
    dir.write("pr_tr/过程_MS.sql", to_ansi("create procedure p_会员 as select 1\r\n"));
    dir.write("pr_tr/a.sql", "select 1");
    Transcript transcript;
    RecordingOperator ops(transcript);
    ListBox listing;

    ASSERT_TRUE(build_package(ops, listing, dir.ansi() + "pr_tr\\", dir.ansi() + "db.dat"));

    EXPECT_EQ(read_bytes(dir.path() / "db.dat"),
              write_package({{"a.sql", "select 1"},
                             {to_ansi("过程_MS.sql"), to_ansi("create procedure p_会员 as select 1\r\n")}}));
    EXPECT_EQ(transcript.lines(), Lines{});
}

}  // namespace
