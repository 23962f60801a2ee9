// The package subcommands of the built dbupgrade, each run as a process in a
// fresh directory.
#include "dbupgrade_process.h"
#include "procpack/package_format.h"
#include "runtime/codepage.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the built tool with dir as its working directory, so relative paths in args resolve inside
// the test's fresh directory.
ProcessResult dbupgrade(const TempDir& dir, const std::vector<std::string>& args) {
    return run_dbupgrade(args, dir.path());
}

// A script in the shape the installer accepts: a drop, a line go, then a create with AS, BEGIN and
// END, every line ending in CR LF.
const std::string kScript = "drop procedure pr_a\r\ngo\r\ncreate procedure pr_a\r\nas\r\nbegin\r\nselect 1\r\nend\r\n";

TEST(PackCommand, WritesThePackageOfTheDirectory) {
    TempDir dir;
    dir.write("src/b.sql", "b");
    dir.write("src/A.sql", kScript);
    // -o names the package file; without it pack writes db.dat, as the next test shows.
    const ProcessResult result = dbupgrade(dir, {"pack", "src", "-o", "out.dat"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out, "2 scripts packed into out.dat\n");
    // The expected package lists A.sql before b.sql, whatever order the files were written in.
    EXPECT_EQ(read_bytes(dir.path() / "out.dat"), write_package({{"A.sql", kScript}, {"b.sql", "b"}}));
}

// Packed as they are all the same: the developer learns at once what the
// installer will refuse or garble, and check says the same.
TEST(PackCommand, NamesEachScriptTheInstallerWouldRefuseOrGarbleAndStillExitsZero) {
    TempDir dir;
    // One script per verdict: a passes, b ends its lines in LF only, c is kScript behind a UTF-8
    // byte-order mark (EF BB BF), and d has a statement after the GO that closes the create.
    const std::string lf_only = "drop procedure b\ngo\ncreate procedure b as begin end\n";
    const std::string utf8 = "\xEF\xBB\xBF" + kScript;
    dir.write("src/pr_MS_a.sql", kScript);
    dir.write("src/pr_MS_b.sql", lf_only);
    dir.write("src/pr_MS_c.sql", utf8);
    dir.write("src/pr_MS_d.sql", kScript + "GO\r\nselect 1\r\n");

    const ProcessResult pack = dbupgrade(dir, {"pack", "src"});

    // Warnings leave the exit status at 0, and all four scripts are counted as packed.
    EXPECT_EQ(pack.exit_status, 0) << pack.err;
    EXPECT_EQ(pack.out, "4 scripts packed into db.dat\n");
    const std::string lf_reason = "the lines end in LF only; the installer needs CR LF\n";
    const std::string gbk_reason = "the text is not GBK (UTF-8, or a byte-order mark); save the script in GBK (code page 936)\n";
    const std::string go_reason = "text after the GO line that ends the create statement; move it to a script of its own\n";
    // Each warning names its script on standard error, in the order b, c, d. A last line then
    // counts the scripts that will not install against all of them: 3 of 4.
    EXPECT_EQ(pack.err, "dbupgrade: pack: warning: pr_MS_b.sql: " + lf_reason +
                            "dbupgrade: pack: warning: pr_MS_c.sql: " + gbk_reason +
                            "dbupgrade: pack: warning: pr_MS_d.sql: " + go_reason +
                            "dbupgrade: pack: warning: 3 of 4 scripts will not install as they are; they are packed as "
                            "they are all the same\n");
    // Every script is stored byte for byte, with its LF ends, byte-order mark or trailing select
    // unchanged.
    EXPECT_EQ(read_bytes(dir.path() / "db.dat"), write_package({{"pr_MS_a.sql", kScript},
                                                                {"pr_MS_b.sql", lf_only},
                                                                {"pr_MS_c.sql", utf8},
                                                                {"pr_MS_d.sql", kScript + "GO\r\nselect 1\r\n"}}));

    const ProcessResult check = dbupgrade(dir, {"check", "db.dat"});
    EXPECT_EQ(check.exit_status, 1);
    // check prints the same three reasons on standard output, where pack wrote them to standard
    // error, and exits 1 because 3 entries failed.
    EXPECT_EQ(check.out, "pr_MS_b.sql: " + lf_reason + "pr_MS_c.sql: " + gbk_reason + "pr_MS_d.sql: " + go_reason +
                             "4 of 4 entries are meant for MSS; 3 failed\n");
}

TEST(PackCommand, MissingDirectoryIsAMessageAndExitOne) {
    TempDir dir;
    const ProcessResult result = dbupgrade(dir, {"pack", "nowhere"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "[Corvane商业管理软件] 找不到脚本目录：nowhere/\n");
    // A missing directory creates no db.dat at all.
    EXPECT_FALSE(fs::exists(dir.path() / "db.dat"));
}

TEST(PackCommand, RefusalKeepsTheOldPackageAndExitsOne) {
    TempDir dir;
    dir.write("db.dat", "old package");
    // Only the "-- ####" line in front sets a.sql apart from the accepted kScript, so that line is
    // what pack refuses.
    dir.write("src/a.sql", "-- ####\r\n" + kScript);
    // This directory holds only readme.txt, which pack does not take as a script.
    dir.write("empty/readme.txt", "not a script");

    const ProcessResult clash = dbupgrade(dir, {"pack", "src"});
    EXPECT_EQ(clash.exit_status, 1);
    EXPECT_EQ(clash.out, "[Corvane商业管理软件] 无法打包：a.sql：脚本或文件名含有包文件的分隔符\n");
    const ProcessResult empty = dbupgrade(dir, {"pack", "empty"});
    EXPECT_EQ(empty.exit_status, 1);
    EXPECT_EQ(empty.out, "[Corvane商业管理软件] 脚本目录中没有脚本文件：empty/\n");
    // Neither refusal touches the db.dat that was already there.
    EXPECT_EQ(read_bytes(dir.path() / "db.dat"), "old package");
}

TEST(ListCommand, PrintsEachNameWithItsScriptLength) {
    TempDir dir;
    // The second name and its script are stored as GBK bytes. 商品 is two characters and four GBK
    // bytes.
    dir.write("db.dat", write_package({{"pr_MS_a.sql", kScript}, {to_ansi("过程.sql"), to_ansi("商品")}}));
    const ProcessResult result = dbupgrade(dir, {"list", "db.dat"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    // list turns the GBK name back into UTF-8 for its output, but the length column is the stored
    // byte count: 4 for 商品, and kScript's size for the first entry.
    EXPECT_EQ(result.out, "pr_MS_a.sql\t" + std::to_string(kScript.size()) + "\n过程.sql\t4\n");
}

TEST(UnpackCommand, WritesEachScriptByteForByte) {
    TempDir dir;
    // The content stays GBK on purpose, so the test can see that unpack does not convert script
    // bytes.
    const std::string gbk = to_ansi("-- 商品\r\n");
    dir.write("db.dat", write_package({{"a.sql", kScript}, {to_ansi("过程.sql"), gbk}}));
    const ProcessResult result = dbupgrade(dir, {"unpack", "db.dat", "-C", "scripts"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(read_bytes(dir.path() / "scripts" / "a.sql"), kScript);
    // The file name on disk is the UTF-8 form of the GBK entry name, while the content is the GBK
    // bytes exactly as stored.
    EXPECT_EQ(read_bytes(dir.path() / "scripts" / "过程.sql"), gbk);
}

TEST(UnpackCommand, RefusesANameThatLeavesTheDirectory) {
    TempDir dir;
    // The second name climbs out of the target directory with "..".
    dir.write("db.dat", write_package({{"a.sql", kScript}, {"../evil.sql", "x"}}));
    const ProcessResult result = dbupgrade(dir, {"unpack", "db.dat", "-C", "scripts"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find("../evil.sql"), std::string::npos) << result.err;
    // Not even the scripts directory or a.sql exists afterwards: every name is judged before
    // anything is written.
    EXPECT_FALSE(fs::exists(dir.path() / "scripts"));
    EXPECT_FALSE(fs::exists(dir.path() / "evil.sql"));
}

TEST(PrepareCommand, WritesDropGoCreateGoWithCrLf) {
    TempDir dir;
    dir.write("pr_a.sql", kScript);
    const ProcessResult result = dbupgrade(dir, {"prepare", "pr_a.sql"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    // Traced on kScript: the line go becomes GO, the line as becomes " with ENCRYPTION as", and
    // "\r\nGO\r\n" is appended after end's CR LF. That leaves an empty line before the closing GO,
    // and every line still ends in CR LF.
    EXPECT_EQ(result.out,
              "drop procedure pr_a\r\nGO\r\ncreate procedure pr_a\r\n with ENCRYPTION as\r\nbegin\r\nselect 1\r\nend\r\n"
              "\r\nGO\r\n");
}

TEST(PrepareCommand, RefusedScriptSaysWhyAndExitsOne) {
    TempDir dir;
    // The script has a create but no drop and no go line; the error must mention go.
    dir.write("pr_a.sql", "create procedure pr_a as begin end");
    const ProcessResult result = dbupgrade(dir, {"prepare", "pr_a.sql"});
    EXPECT_EQ(result.exit_status, 1);
    // A refused script puts nothing on standard output, so a redirect never receives half-prepared
    // text.
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("go"), std::string::npos) << result.err;
}

TEST(CheckCommand, NamesEachRefusedEntryOfTheKindAndExitsOne) {
    TempDir dir;
    // pr_ANY5.sql is the entry not counted as meant for MSS, so check judges 2 of 3. pr_MS_bad.sql
    // fails there because its text holds no create.
    dir.write("db.dat", write_package({{"pr_MS_a.sql", kScript}, {"pr_MS_bad.sql", "select 1"}, {"pr_ANY5.sql", "x"}}));
    const ProcessResult result = dbupgrade(dir, {"check", "db.dat"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out,
              "pr_MS_bad.sql: no \"create \" within the first 200 bytes; put the drop statement, a line GO and the "
              "create statement at the top of the script\n2 of 3 entries are meant for MSS; 1 failed\n");
    // Under ODBC the exit is still 1, for the reason the next test gives.
    EXPECT_EQ(dbupgrade(dir, {"check", "db.dat", "--dbms", "ODBC"}).exit_status, 1);
}

// An unknown kind would pass as a SQL Server, checking entries it does not
// mean; the known ones are taken in any letter case.
TEST(CheckCommand, TakesOnlyTheKnownKinds) {
    TempDir dir;
    dir.write("db.dat", write_package({{"pr_MS_a.sql", kScript}, {"pr_ANY5.sql", "x"}}));

    const ProcessResult bogus = dbupgrade(dir, {"check", "db.dat", "--dbms", "bogus"});
    EXPECT_EQ(bogus.exit_status, 1);
    // An unknown kind stops check before any entry is judged, so standard output stays empty.
    EXPECT_EQ(bogus.out, "");
    EXPECT_NE(bogus.err.find("unknown kind 'bogus' for --dbms: MSS (the default) or ODBC"), std::string::npos)
        << bogus.err;
    // "mss" is accepted as MSS, and the summary line repeats the kind as it was typed, in lower
    // case.
    EXPECT_EQ(dbupgrade(dir, {"check", "db.dat", "--dbms", "mss"}).out, "1 of 2 entries are meant for mss; 0 failed\n");
    EXPECT_EQ(dbupgrade(dir, {"check", "db.dat", "--dbms", "Odbc"}).exit_status, 1);  // pr_ANY5.sql is no script
}

TEST(CheckCommand, KeywordsInsideNamesAndCommentsDoNotPass) {
    TempDir dir;
    const std::string drop = "drop procedure p\r\ngo\r\n";
    // Each failing entry holds its keyword only where it must not count. In one, create sits
    // behind "--". In another, begin appears only inside @begin_date. In the third, as appears
    // only inside pr_last, and no AS stands before begin.
    dir.write("db.dat", write_package({{"pr_MS_a.sql", kScript},
                                       {"pr_MS_commented_out.sql", "-- " + drop + "-- create procedure p as begin end"},
                                       {"pr_MS_no_body.sql", drop + "create procedure p @begin_date datetime as select 1"},
                                       {"pr_MS_no_as.sql", drop + "create procedure pr_last @x int\r\nbegin end"}}));
    const ProcessResult result = dbupgrade(dir, {"check", "db.dat"});
    EXPECT_EQ(result.exit_status, 1);
    // Reasons come in package order, one per failed entry, and the last line counts all four as
    // MSS entries.
    EXPECT_EQ(result.out,
              "pr_MS_commented_out.sql: no \"create \" within the first 200 bytes; put the drop statement, a line GO "
              "and the create statement at the top of the script\n"
              "pr_MS_no_body.sql: no \"begin\" after \"create \"; write the body between BEGIN and END\n"
              "pr_MS_no_as.sql: no \"as\" in front of \"begin\"; write AS between the header and BEGIN\n"
              "4 of 4 entries are meant for MSS; 3 failed\n");
}

TEST(CheckCommand, DamagedPackageExitsOne) {
    TempDir dir;
    // Two bytes, CR LF, after an otherwise whole package are enough for check to call it damaged.
    dir.write("db.dat", write_package({{"pr_MS_a.sql", kScript}}) + "\r\n");
    const ProcessResult result = dbupgrade(dir, {"check", "db.dat"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find("damaged"), std::string::npos) << result.err;
}

// ö has no GBK form: a folder named with it works like any other.
TEST(PackageCommands, WorkInAFolderOutsideGbk) {
    TempDir dir;
    dir.write("Jörg/src/pr_MS_a.sql", kScript);

    // Each command in turn takes a path through Jörg. pack's output feeds list, check and unpack,
    // so a failure here breaks every later step.
    const ProcessResult pack = dbupgrade(dir, {"pack", "Jörg/src", "-o", "Jörg/db.dat"});
    EXPECT_EQ(pack.exit_status, 0) << pack.out << pack.err;
    const ProcessResult list = dbupgrade(dir, {"list", "Jörg/db.dat"});
    EXPECT_EQ(list.out, "pr_MS_a.sql\t" + std::to_string(kScript.size()) + "\n") << list.err;
    EXPECT_EQ(dbupgrade(dir, {"check", "Jörg/db.dat"}).exit_status, 0);
    EXPECT_EQ(dbupgrade(dir, {"unpack", "Jörg/db.dat", "-C", "Jörg/out"}).exit_status, 0);
    EXPECT_EQ(read_bytes(dir.path() / "Jörg" / "out" / "pr_MS_a.sql"), kScript);
    EXPECT_EQ(dbupgrade(dir, {"prepare", "Jörg/src/pr_MS_a.sql"}).exit_status, 0);
}

TEST(ListCommand, EscapesControlCharactersInNamesSoThatEachEntryStaysOneLine) {
    TempDir dir;
    // Tab, CR LF and the byte 0x01 would split or garble an entry's line. list writes them as \t,
    // \r, \n and \x01, while the length column still counts script bytes: 1 for "x", 2 for "yz".
    dir.write("db.dat", write_package({{"a\tb\r\nc.sql", "x"}, {to_ansi("过程\x01.sql"), "yz"}}));
    const ProcessResult result = dbupgrade(dir, {"list", "db.dat"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out, "a\\tb\\r\\nc.sql\t1\n过程\\x01.sql\t2\n");
}

// Left as they are, 0x81 would pair with the '\\' of the escape after it (乗).
TEST(ListCommand, ShowsInvalidGbkBytesAsEscapes) {
    TempDir dir;
    // Neither 0x81 followed by a newline nor 0xFF makes a whole GBK character here. Each comes out
    // as a \x escape with upper-case hex digits, and the newline as \n.
    dir.write("db.dat", write_package({{"a\x81\n.sql", "x"}, {"b\xFF.sql", "yz"}}));
    const ProcessResult result = dbupgrade(dir, {"list", "db.dat"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out, "a\\x81\\n.sql\t1\nb\\xFF.sql\t2\n");
}

// 乗 is 0x81 0x5C in GBK: its second byte is the byte of '\'; a '/' after a
// lead byte is no trail byte, and stays a separator.
TEST(UnpackCommand, JudgesSeparatorsByCharactersNotBytes) {
    TempDir dir;
    dir.write("db.dat", write_package({{to_ansi("乗.sql"), "x"}}));
    const ProcessResult result = dbupgrade(dir, {"unpack", "db.dat", "-C", "scripts"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(read_bytes(dir.path() / "scripts" / "乗.sql"), "x");

    // A real backslash in a name counts as a separator and is refused.
    dir.write("backslash.dat", write_package({{"sub\\evil.sql", "x"}}));
    EXPECT_EQ(dbupgrade(dir, {"unpack", "backslash.dat", "-C", "other"}).exit_status, 1);
    // '/' after the lead byte 0x81 is no trail byte, so it still splits the name and the entry is
    // refused.
    dir.write("lead.dat", write_package({{"sub\x81/evil.sql", "x"}}));
    EXPECT_EQ(dbupgrade(dir, {"unpack", "lead.dat", "-C", "other"}).exit_status, 1);
    // Neither refused run creates the other directory: refusal comes before any write.
    EXPECT_FALSE(fs::exists(dir.path() / "other"));
}

struct FileCase {
    const char* label;
    std::vector<std::string> args;  // "f" is the path that is not a regular file
};

class NotARegularFileTest : public ::testing::TestWithParam<FileCase> {};

// A FIFO held every one of them until some writer came.
TEST_P(NotARegularFileTest, IsRefusedAtOnceWithExitOne) {
    // Each command runs twice, once against a FIFO and once against a directory, each time in a
    // fresh TempDir.
    for (const bool fifo : {true, false}) {
        TempDir dir;
        // Without a FIFO the case proves nothing, so a failed mkfifo ends the test at once.
        if (fifo) ASSERT_EQ(::mkfifo((dir.path() / "f").c_str(), 0600), 0);
        else fs::create_directory(dir.path() / "f");
        const ProcessResult result = dbupgrade(dir, GetParam().args);
        EXPECT_EQ(result.exit_status, 1) << (fifo ? "FIFO" : "directory");
        // The reason names the subcommand, then the path exactly as given.
        EXPECT_EQ(result.err, "dbupgrade: " + std::string(GetParam().label) + ": f: not a regular file (exit 1)\n")
            << (fifo ? "FIFO" : "directory");
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, NotARegularFileTest,
                         ::testing::Values(FileCase{"list", {"list", "f"}}, FileCase{"check", {"check", "f"}},
                                           FileCase{"unpack", {"unpack", "f", "-C", "out"}},
                                           FileCase{"prepare", {"prepare", "f"}}),
                         [](const auto& row) { return std::string(row.param.label); });

class SubcommandHelpTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SubcommandHelpTest, DashHAndDashDashHelpPrintTheSynopsisAndExitZero) {
    TempDir dir;
    for (const char* flag : {"-h", "--help"}) {
        const ProcessResult result = dbupgrade(dir, {GetParam(), flag});
        EXPECT_EQ(result.exit_status, 0) << flag << ": " << result.err;
        // rfind with position 0 can only match at the start, so this checks that the help begins
        // with the usage line of that subcommand.
        EXPECT_EQ(result.out.rfind(std::string("usage: dbupgrade ") + GetParam(), 0), 0u) << flag << ": " << result.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Subcommands, SubcommandHelpTest,
                         ::testing::Values("run", "backup", "verify", "pack", "list", "unpack", "prepare", "check", "summary"));

TEST(HelpCommand, ListsEveryExitStatus) {
    TempDir dir;
    const ProcessResult result = dbupgrade(dir, {"--help"});
    EXPECT_EQ(result.exit_status, 0);
    // Each status from 0 through 9 needs its own line in the help, indented two spaces and
    // followed by two spaces.
    for (int status = 0; status <= 9; ++status)
        EXPECT_NE(result.out.find("\n  " + std::to_string(status) + "  "), std::string::npos) << status;
}

// A script that reads the output must not take a truncated one for the whole.
TEST(Output, AWriteErrorOnStandardOutputExitsNonZero) {
    TempDir dir;
    dir.write("db.dat", write_package({{"pr_MS_a.sql", kScript}}));
    // /dev/full rejects every write as out of space, so even plain --help must notice that its
    // output was lost.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"list", "db.dat"}, {"unpack", "db.dat", "-C", "out"}}) {
        const ProcessResult result =
            run_dbupgrade(args, ProcessSetup{.directory = dir.path(), .environment = {}, .output = "/dev/full"});
        // Any non-zero status passes here; the message on standard error is what names the cause.
        EXPECT_NE(result.exit_status, 0) << args.front();
        EXPECT_NE(result.err.find("cannot write standard output"), std::string::npos) << args.front() << result.err;
    }
}

}  // namespace
