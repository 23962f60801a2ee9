// What `pack` and `unpack` find where they write, and what `pack` finds among
// the scripts: each run as a process in a fresh directory, with FIFOs,
// sockets and devices of its own (never the machine's).
#include "dbupgrade_process.h"
#include "procpack/package_format.h"
#include "special_files.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The prefix that pack puts before its operator messages on standard output; each expected out
// below starts with it.
const std::string kApp = "[Corvane商业管理软件] ";

struct TargetCase {
    const char* label;
    bool (*make)(const fs::path& target);  // false when this user cannot make it
    const char* problem;
};

void PrintTo(const TargetCase& row, std::ostream* out) { *out << row.label; }

// Each row pairs a kind of non-regular file with the words unpack's error must use for that kind.
const TargetCase kTargets[] = {
    {"directory", [](const fs::path& target) { return fs::create_directory(target); }, "is a directory, not a regular file"},
    {"fifo", make_fifo, "is a FIFO, not a regular file"},
    {"socket", make_socket, "is a socket, not a regular file"},
    {"device", make_device, "is a device, not a regular file"},
};

class OutputTargetTest : public ::testing::TestWithParam<TargetCase> {
protected:
    TempDir dir;

    // Each test of the fixture starts with a src directory holding one script, so pack always has
    // something to write.
    void SetUp() override { dir.write("src/a.sql", "select 1"); }
    // Makes the row's kind at `name`; skips the test where this user cannot.
    fs::file_type make(const std::string& name) {
        const fs::path target = dir.path() / name;
        if (!GetParam().make(target)) return fs::file_type::none;
        // symlink_status looks at the entry itself and does not follow a link, so the comparison
        // after the run sees the exact kind that was made here.
        return fs::symlink_status(target).type();
    }
};

TEST_P(OutputTargetTest, PackRefusesItNamedAndLeavesItAsItWas) {
    const fs::file_type before = make("out.dat");
    if (before == fs::file_type::none) GTEST_SKIP() << "cannot make it as this user";

    const ProcessResult result = run_dbupgrade({"pack", "src", "-o", "out.dat"}, dir.path());

    EXPECT_EQ(result.exit_status, 1) << result.out << result.err;
    EXPECT_EQ(result.out, kApp + "无法写入文件：out.dat（不是普通文件）\n");
    // The refused target must keep its kind: pack neither replaces nor removes it.
    EXPECT_EQ(fs::symlink_status(dir.path() / "out.dat").type(), before);
}

TEST_P(OutputTargetTest, UnpackRefusesItBeforeWritingAnyScript) {
    dir.write("db.dat", write_package({{"a.sql", "select 1"}, {"b.sql", "select 2"}}));
    fs::create_directory(dir.path() / "out");
    // Only b.sql's target is blocked, while a.sql comes first in the package. An unpack that wrote
    // entries before checking every target would leave out/a.sql behind.
    const fs::file_type before = make("out/b.sql");
    if (before == fs::file_type::none) GTEST_SKIP() << "cannot make it as this user";

    const ProcessResult result = run_dbupgrade({"unpack", "db.dat", "-C", "out"}, dir.path());

    EXPECT_EQ(result.exit_status, 1) << result.out << result.err;
    EXPECT_EQ(result.err, std::string("dbupgrade: unpack: 'b.sql' in out ") + GetParam().problem + " (exit 1)\n");
    EXPECT_EQ(fs::symlink_status(dir.path() / "out/b.sql").type(), before);
    EXPECT_FALSE(fs::exists(dir.path() / "out/a.sql")) << "a script was written before the refusal";
}

INSTANTIATE_TEST_SUITE_P(Kinds, OutputTargetTest, ::testing::ValuesIn(kTargets),
                         [](const auto& row) { return std::string(row.param.label); });

TEST(PackCommand, WritesThroughALinkToTheFileItLeadsTo) {
    TempDir dir;
    dir.write("src/a.sql", "select 1");
    dir.write("releases/db-1.dat", "old package");
    // The link target is relative, so it resolves from the directory holding db.dat to
    // releases/db-1.dat.
    fs::create_symlink("releases/db-1.dat", dir.path() / "db.dat");

    const ProcessResult result = run_dbupgrade({"pack", "src"}, dir.path());

    EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
    EXPECT_TRUE(fs::is_symlink(dir.path() / "db.dat"));
    // db.dat is still a link, and the file it leads to now holds the new one-entry package in
    // place of "old package".
    EXPECT_EQ(read_bytes(dir.path() / "releases/db-1.dat"), write_package({{"a.sql", "select 1"}}));
}

class UnreadableScriptTest : public ::testing::TestWithParam<UnreadableEntry> {};

TEST_P(UnreadableScriptTest, PackNamesItExitsOneAndKeepsTheOldPackage) {
    TempDir dir;
    dir.write("db.dat", "old package");
    dir.write("src/a.sql", "select 1");
    dir.write("src/c.sql", "select 3");
    if (!GetParam().make(dir.path() / "src" / "b.sql")) GTEST_SKIP() << "cannot make it as this user";
    // b.sql sorts between a.sql and c.sql, so the refusal shows that pack stops on an entry in the
    // middle instead of skipping it.
    const ProcessResult result =
        run_dbupgrade({"pack", "src"}, {.directory = dir.path(), .environment = {}, .output = {}, .without_read_override = true});

    EXPECT_EQ(result.exit_status, 1) << result.out << result.err;
    EXPECT_EQ(result.out, kApp + "无法打包：b.sql：文件无法读取\n");
    // Exit 1 comes with the old db.dat byte for byte: no partial package takes its place.
    EXPECT_EQ(read_bytes(dir.path() / "db.dat"), "old package");
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableScriptTest, ::testing::ValuesIn(kUnreadableEntries),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
