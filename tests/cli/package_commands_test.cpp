// The package subcommands of the built dbupgrade, each run as a process in a
// fresh directory.
#include "dbupgrade_process.h"
#include "procpack/package_format.h"
#include "runtime/codepage.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

ProcessResult dbupgrade(const TempDir& dir, const std::vector<std::string>& args) {
    return run_dbupgrade(args, dir.path());
}

const std::string kScript = "drop procedure pr_a\r\ngo\r\ncreate procedure pr_a\r\nas\r\nbegin\r\nselect 1\r\nend\r\n";

TEST(PackCommand, WritesThePackageOfTheDirectory) {
    TempDir dir;
    dir.write("src/b.sql", "b");
    dir.write("src/A.sql", kScript);
    const ProcessResult result = dbupgrade(dir, {"pack", "src", "-o", "out.dat"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out, "2 scripts packed into out.dat\n");
    EXPECT_EQ(read_bytes(dir.path() / "out.dat"), write_package({{"A.sql", kScript}, {"b.sql", "b"}}));
}

TEST(PackCommand, MissingDirectoryIsAMessageAndExitOne) {
    TempDir dir;
    const ProcessResult result = dbupgrade(dir, {"pack", "nowhere"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "[Corvane商业管理软件] 找不到脚本目录：nowhere/\n");
    EXPECT_FALSE(fs::exists(dir.path() / "db.dat"));
}

TEST(PackCommand, RefusalKeepsTheOldPackageAndExitsOne) {
    TempDir dir;
    dir.write("db.dat", "old package");
    dir.write("src/a.sql", "-- ####\r\n" + kScript);
    dir.write("empty/readme.txt", "not a script");

    const ProcessResult clash = dbupgrade(dir, {"pack", "src"});
    EXPECT_EQ(clash.exit_status, 1);
    EXPECT_EQ(clash.out, "[Corvane商业管理软件] 无法打包：a.sql：脚本或文件名含有包文件的分隔符\n");
    const ProcessResult empty = dbupgrade(dir, {"pack", "empty"});
    EXPECT_EQ(empty.exit_status, 1);
    EXPECT_EQ(empty.out, "[Corvane商业管理软件] 脚本目录中没有脚本文件：empty/\n");
    EXPECT_EQ(read_bytes(dir.path() / "db.dat"), "old package");
}

TEST(ListCommand, PrintsEachNameWithItsScriptLength) {
    TempDir dir;
    dir.write("db.dat", write_package({{"pr_MS_a.sql", kScript}, {to_ansi("过程.sql"), to_ansi("商品")}}));
    const ProcessResult result = dbupgrade(dir, {"list", "db.dat"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out, "pr_MS_a.sql\t" + std::to_string(kScript.size()) + "\n过程.sql\t4\n");
}

TEST(UnpackCommand, WritesEachScriptByteForByte) {
    TempDir dir;
    const std::string gbk = to_ansi("-- 商品\r\n");
    dir.write("db.dat", write_package({{"a.sql", kScript}, {to_ansi("过程.sql"), gbk}}));
    const ProcessResult result = dbupgrade(dir, {"unpack", "db.dat", "-C", "scripts"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(read_bytes(dir.path() / "scripts" / "a.sql"), kScript);
    EXPECT_EQ(read_bytes(dir.path() / "scripts" / "过程.sql"), gbk);
}

TEST(UnpackCommand, RefusesANameThatLeavesTheDirectory) {
    TempDir dir;
    dir.write("db.dat", write_package({{"a.sql", kScript}, {"../evil.sql", "x"}}));
    const ProcessResult result = dbupgrade(dir, {"unpack", "db.dat", "-C", "scripts"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find("../evil.sql"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(dir.path() / "scripts"));
    EXPECT_FALSE(fs::exists(dir.path() / "evil.sql"));
}

TEST(PrepareCommand, WritesDropGoCreateGoWithCrLf) {
    TempDir dir;
    dir.write("pr_a.sql", kScript);
    const ProcessResult result = dbupgrade(dir, {"prepare", "pr_a.sql"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out,
              "drop procedure pr_a\r\nGO\r\ncreate procedure pr_a\r\n with ENCRYPTION as\r\nbegin\r\nselect 1\r\nend\r\n"
              "\r\nGO\r\n");
}

TEST(PrepareCommand, RefusedScriptSaysWhyAndExitsOne) {
    TempDir dir;
    dir.write("pr_a.sql", "create procedure pr_a as begin end");
    const ProcessResult result = dbupgrade(dir, {"prepare", "pr_a.sql"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("go"), std::string::npos) << result.err;
}

TEST(CheckCommand, NamesEachRefusedEntryOfTheKindAndExitsOne) {
    TempDir dir;
    dir.write("db.dat", write_package({{"pr_MS_a.sql", kScript}, {"pr_MS_bad.sql", "select 1"}, {"pr_ANY5.sql", "x"}}));
    const ProcessResult result = dbupgrade(dir, {"check", "db.dat"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out,
              "pr_MS_bad.sql: no \"create \" within the first 200 bytes\n2 of 3 entries are meant for MSS; 1 failed\n");
    EXPECT_EQ(dbupgrade(dir, {"check", "db.dat", "--dbms", "ODBC"}).exit_status, 1);
}

TEST(CheckCommand, KeywordsInsideNamesAndCommentsDoNotPass) {
    TempDir dir;
    const std::string drop = "drop procedure p\r\ngo\r\n";
    dir.write("db.dat", write_package({{"pr_MS_a.sql", kScript},
                                       {"pr_MS_commented_out.sql", "-- " + drop + "-- create procedure p as begin end"},
                                       {"pr_MS_no_body.sql", drop + "create procedure p @begin_date datetime as select 1"},
                                       {"pr_MS_no_as.sql", drop + "create procedure pr_last @x int\r\nbegin end"}}));
    const ProcessResult result = dbupgrade(dir, {"check", "db.dat"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out,
              "pr_MS_commented_out.sql: no \"create \" within the first 200 bytes\n"
              "pr_MS_no_body.sql: no \"begin\" after \"create \"\n"
              "pr_MS_no_as.sql: no \"as\" in front of \"begin\"\n"
              "4 of 4 entries are meant for MSS; 3 failed\n");
}

TEST(CheckCommand, DamagedPackageExitsOne) {
    TempDir dir;
    dir.write("db.dat", write_package({{"pr_MS_a.sql", kScript}}) + "\r\n");
    const ProcessResult result = dbupgrade(dir, {"check", "db.dat"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find("damaged"), std::string::npos) << result.err;
}

}  // namespace
