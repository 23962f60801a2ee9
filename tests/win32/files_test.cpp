// The program's file access on Windows: Chinese names in the real file
// system, their GBK text in messages and entry names, the current directory
// and directory listings. Run under code page 936 and again under 1252: a
// store computer's files are found, and named right, whatever the system
// code page is.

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

TEST(WindowsFiles, ReplacingAChineseNamedFileLeavesNoTemporaryFile) {
    TempDir dir;
    const fs::path folder = dir.path() / name("门店");
    fs::create_directory(folder);
    const fs::path file = folder / name("会员.sql");

    ASSERT_TRUE(replace_file(file, "select '会员'\r\n"));
    ASSERT_TRUE(replace_file(file, "select 1\r\n"));

    EXPECT_TRUE(file_exists(file));
    std::string bytes;
    ASSERT_TRUE(read_whole_file(file, bytes));
    EXPECT_EQ(bytes, "select 1\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "the temporary file of the replacement is left behind";
}

TEST(WindowsFiles, ChinesePathsReadAsGbkTextWithBackslashesAndBack) {
    TempDir dir;
    const fs::path chinese = dir.path() / name("升级工具");
    fs::create_directory(chinese);
    const fs::path before = fs::current_path();
    fs::current_path(chinese);

    const fs::path here = current_directory();

    fs::current_path(before);
    EXPECT_EQ(here, chinese);
    const std::string text = path_text(here);
    EXPECT_EQ(text, dir.ansi() + "\\" + to_ansi("升级工具"));
    EXPECT_EQ(text.find('/'), std::string::npos) << text;
    EXPECT_EQ(directory_text(here), text + "\\");
    EXPECT_EQ(path_from_ansi(to_ansi("会员.sql")), name("会员.sql"));
}

TEST(WindowsFiles, ListingGivesGbkNamesAndReportsNamesWithoutAGbkForm) {
    TempDir dir;
    for (const char* file : {"b.sql", "会员.sql", "\xF0\x9F\x98\x80.sql", "过程.SQL"}) dir.write(file, "x");
    ListBox list;

    const ListingReport report = list.fill_from_directory(dir.path(), "*.sql");

    EXPECT_EQ(list.items(), (Lines{"b.sql", to_ansi("过程.SQL"), to_ansi("会员.sql")}));
    EXPECT_EQ(report.names_without_gbk, Lines{"?.sql"});
}

TEST(WindowsFiles, BuilderPacksChineseNamedScriptsOfAChineseNamedDirectory) {
    TempDir dir;
    dir.write("源码/过程_MS.sql", to_ansi("create procedure p_会员 as select 1\r\n"));
    dir.write("源码/a.sql", "select 1");
    Transcript transcript;
    RecordingOperator ops(transcript);
    ListBox listing;

    ASSERT_TRUE(build_package(ops, listing, dir.path() / name("源码"), dir.path() / "db.dat"));

    EXPECT_EQ(read_bytes(dir.path() / "db.dat"),
              write_package({{"a.sql", "select 1"},
                             {to_ansi("过程_MS.sql"), to_ansi("create procedure p_会员 as select 1\r\n")}}));
    EXPECT_EQ(transcript.lines(), Lines{});
}

// Windows opens a device for these names in any folder, whatever the
// extension: a report or a package written there would go to the device.
TEST(WindowsFiles, DeviceNamesAndDevicePathsAreRefusedByName) {
    TempDir dir;
    for (const char* device : {"NUL", "nul.json", "CON", "con.txt", "PRN", "AUX.dat", "COM1", "com9.sql", "LPT1",
                               "lpt9.report.json", "NUL .txt", "CONIN$", "CONOUT$"}) {
        EXPECT_EQ(output_file_problem(dir.path() / device), "is the name of a Windows device, not of a file") << device;
        EXPECT_FALSE(replace_file(dir.path() / device, "x")) << device;
    }
    for (const wchar_t* path : {L"\\\\.\\NUL", L"\\\\.\\pipe\\report", L"//./COM1"})
        EXPECT_EQ(output_file_problem(path), "is a device path, not a file");
    for (const char* file : {"COM", "COM10", "LPT0.sql", "NULL.json", "console.txt", "nul_report.json", "db.dat"})
        EXPECT_EQ(output_file_problem(dir.path() / file), "") << file;
    EXPECT_EQ(output_file_problem(dir.path()), "is a directory, not a regular file");
}

TEST(WindowsFiles, TheSameFileIsKnownByItsFileIdNotItsPath) {
    TempDir dir;
    const fs::path file = dir.write("db.dat", "package");
    const fs::path twin = dir.write("copy.dat", "package");
    fs::create_directory(dir.path() / name("子目录"));

    EXPECT_TRUE(is_same_file(dir.path() / name("子目录") / ".." / "db.dat", file));
    EXPECT_TRUE(is_same_file(dir.path() / "DB.DAT", file));
    EXPECT_FALSE(is_same_file(twin, file));
    EXPECT_FALSE(is_same_file(dir.path() / "missing.dat", file));
}

}  // namespace
