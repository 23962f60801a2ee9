/*
 * Packs developer scripts from a temporary run directory and checks both the bytes written and
 * what the developer is shown. Each test gets a fresh BuilderFixture: a TempDir, a Transcript that
 * RecordingOperator fills with pointer changes and message boxes, and two ListBox fields that
 * pack() hands over with the run directory. Successful runs compare db.dat with write_package over
 * the expected entries. The refusal, unreadable-entry, package-target and write-failure tables
 * each check three things: the old db.dat keeps its bytes, nothing new appears beside it, and the
 * transcript is exactly a busy pointer, one message and the restored pointer.
 */
#include "procpack/builder.h"

#include "procpack/package_format.h"
#include "recording_operator.h"
#include "runtime/codepage.h"
#include "no_read_access.h"
#include "special_files.h"
#include "temp_dir.h"
#include "runtime/list_box.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;
// Every message-box line in the transcript starts with this tag and bracketed title, so expected
// messages are built as kApp plus the text.
const std::string kApp = "msgbox [Corvane商业管理软件] ";

// Members are built in declaration order, so transcript exists before ops takes it; each test
// starts with an empty run directory, transcript and list boxes.
struct BuilderFixture : ::testing::Test {
    TempDir run_dir;
    Transcript transcript;
    RecordingOperator ops{transcript};
    ListBox lb_1;
    ListBox lb_2;

    // Uses pr_tr/ under the run directory as the source and db.dat there as the package, as the
    // expected messages show; lb_1 receives the listed script names and lb_2 the problem lines.
    bool pack() { return pack_developer_scripts(ops, lb_1, lb_2, run_dir.path()); }
    fs::path package_path() const { return run_dir.path() / "db.dat"; }
    // Sorted so the comparison ignores directory order; tests use it to prove that no temporary or
    // partial file is left beside db.dat.
    std::vector<std::string> run_dir_names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(run_dir.path())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Only *.sql regular files directly in pr_tr/ are packed, so readme.txt and the x.sql directory
// stay out. The order follows the bytes of the names: 'A' (0x41) before 'b' (0x62) before the GBK
// name, whose first byte is above 0x7F.
TEST_F(BuilderFixture, PacksTheScriptsInListOrderAsTheWriterWouldAndAgainTheSame) {
    // to_ansi gives the code page bytes that this script and its name are expected to keep
    // unchanged, both in the package and in lb_1.
    const std::string gbk_script = to_ansi("-- 商品\r\ncreate procedure p as begin end\r\n");
    run_dir.write("pr_tr/b.sql", "b\r\n");
    run_dir.write("pr_tr/A.sql", std::string(40000, 'a'));
    run_dir.write("pr_tr/过程.sql", gbk_script);
    run_dir.write("pr_tr/readme.txt", "not a script");
    run_dir.write("pr_tr/x.sql/inner.sql", "in a subdirectory");

    ASSERT_TRUE(pack());
    const std::string first = read_bytes(package_path());
    EXPECT_EQ(first, write_package({{"A.sql", std::string(40000, 'a')}, {"b.sql", "b\r\n"}, {to_ansi("过程.sql"), gbk_script}}));
    EXPECT_EQ(lb_1.items(), (Lines{"A.sql", "b.sql", to_ansi("过程.sql")}));

    // A second pack over the first result must give identical bytes, and each pack adds exactly
    // one busy and restored pointer pair to the transcript.
    ASSERT_TRUE(pack());
    EXPECT_EQ(read_bytes(package_path()), first);
    EXPECT_EQ(transcript.lines(), (Lines{"pointer: busy", "pointer: restored", "pointer: busy", "pointer: restored"}));
}

// The scripts still go in byte for byte; the developer hears at once what the
// installer will refuse or garble, newest line on top as in the progress list.
TEST_F(BuilderFixture, ListsEachProblemOfAPackedScriptAndHowManyHaveOne) {
    // a.sql uses CR LF and go lines in either case and draws no warning; b.sql has bare LF
    // endings; c.sql starts with a UTF-8 byte order mark and has no 'create '.
    const std::string sound = "drop procedure a\r\ngo\r\ncreate procedure a as begin end\r\nGO\r\n";
    const std::string lf_only = "drop procedure b\ngo\ncreate procedure b as begin end\n";
    const std::string utf8_no_create = "\xEF\xBB\xBFselect 1\r\n";
    run_dir.write("pr_tr/a.sql", sound);
    run_dir.write("pr_tr/b.sql", lf_only);
    run_dir.write("pr_tr/c.sql", utf8_no_create);

    ASSERT_TRUE(pack());

    EXPECT_EQ(read_bytes(package_path()), write_package({{"a.sql", sound}, {"b.sql", lf_only}, {"c.sql", utf8_no_create}}));
    // lb_2 shows the newest line first, so read upward: b.sql's warning came first, then c.sql's
    // two, then the summary. Its count is 2 because c.sql's two problems count as one script.
    EXPECT_EQ(lb_2.items(), (Lines{to_ansi("2 个脚本有问题（见下面的行），已照原样打包"),
                                   to_ansi("c.sql 警告：前 200 个字节内没有“create ”，安装时会被拒绝"),
                                   to_ansi("c.sql 警告：文字不是 GBK 编码（UTF-8 或带字节顺序标记），请存为 GBK"),
                                   to_ansi("b.sql 警告：行尾只有 LF，安装程序需要 CR LF")}));
    EXPECT_EQ(transcript.lines(), (Lines{"pointer: busy", "pointer: restored"}));
}

// ö has no GBK form: neither the scripts' folder nor the package's may need one.
TEST_F(BuilderFixture, PacksFromAndIntoFoldersOutsideGbk) {
    // build_package receives the source folder and package path directly, without the pr_tr/ and
    // db.dat layout of pack(); the output folder is created first so only the characters of the
    // paths are under test.
    run_dir.write("Jörg/src/a.sql", "a");
    const fs::path out = run_dir.path() / "Åsa" / "db.dat";
    fs::create_directory(out.parent_path());

    ASSERT_TRUE(build_package(ops, lb_1, run_dir.path() / "Jörg" / "src", out));

    EXPECT_EQ(read_bytes(out), write_package({{"a.sql", "a"}}));
}

// With no pr_tr/ at all, the message names the expected directory with its trailing separator, and
// db.dat is not touched.
TEST_F(BuilderFixture, MissingDirectoryKeepsTheOldPackage) {
    run_dir.write("db.dat", "old package");
    EXPECT_FALSE(pack());
    EXPECT_EQ(read_bytes(package_path()), "old package");
    EXPECT_EQ(transcript.lines(), (Lines{"pointer: busy", kApp + "找不到脚本目录：" + (run_dir.path() / "pr_tr/").string(),
                                         "pointer: restored"}));
}

// One table row: the scripts written into pr_tr/, then the one message the refusal must show.
struct RefusalCase {
    std::string label;
    std::vector<std::pair<std::string, std::string>> scripts;  // UTF-8 name under pr_tr/, bytes
    std::string message;                                       // after the title; "{dir}" is the source directory
};

// googletest prints parameters through PrintTo, so failures show the row's label instead of its
// bytes.
void PrintTo(const RefusalCase& row, std::ostream* out) { *out << row.label; }

// Follows 无法打包： and the script or file name in the four clash rows.
const std::string kClash = "：脚本或文件名含有包文件的分隔符";

// The rows show what counts as a clash: '####' inside a script line, a script whose first byte is
// '#', and '^^^^' or '####' in a file name. A fine a.sql ahead of the bad file does not help,
// since the message names the bad one. A name with no GBK form appears as '?' in the message, and
// a folder holding only non-.sql files counts as having no scripts.
std::vector<RefusalCase> refusal_cases() {
    const std::string fine = "create procedure p as begin end\r\n";
    return {
        {"comment_ruler_in_a_script", {{"a.sql", fine}, {"b.sql", "-- ####\r\n" + fine}}, "无法打包：b.sql" + kClash},
        {"script_begins_with_a_hash", {{"a.sql", "# notes\r\n" + fine}}, "无法打包：a.sql" + kClash},
        {"name_holds_the_body_head", {{"a^^^^b.sql", fine}}, "无法打包：a^^^^b.sql" + kClash},
        {"name_holds_the_body_end", {{"a####.sql", fine}}, "无法打包：a####.sql" + kClash},
        {"name_without_gbk_form", {{"a.sql", fine}, {"\xF0\x9F\x98\x80.sql", fine}},
         "无法打包：?.sql：文件名无法用 GBK 表示"},
        {"script_holds_a_nul_byte", {{"a.sql", std::string("x\0y", 3)}}, "无法打包：a.sql：脚本或文件名含有 NUL 字节"},
        {"no_scripts", {{"readme.txt", fine}}, "脚本目录中没有脚本文件：{dir}"},
    };
}

class BuilderRefusalTest : public BuilderFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(BuilderRefusalTest, SaysWhyAndKeepsTheOldPackageByteForByte) {
    run_dir.write("db.dat", "old package");
    for (const auto& [name, bytes] : GetParam().scripts) run_dir.write("pr_tr/" + name, bytes);
    // '{dir}' is replaced once by the source directory with a trailing separator; 5 is the length
    // of '{dir}'.
    std::string message = GetParam().message;
    if (const std::size_t at = message.find("{dir}"); at != std::string::npos)
        message.replace(at, 5, (run_dir.path() / "pr_tr/").string());

    EXPECT_FALSE(pack());
    EXPECT_EQ(read_bytes(package_path()), "old package");
    EXPECT_EQ(transcript.lines(), (Lines{"pointer: busy", kApp + message, "pointer: restored"}));
    // Only db.dat and pr_tr remain, so a refused pack leaves no temporary file behind.
    EXPECT_EQ(run_dir_names(), (Lines{"db.dat", "pr_tr"}));
}

INSTANTIATE_TEST_SUITE_P(Scripts, BuilderRefusalTest, ::testing::ValuesIn(refusal_cases()),
                         [](const auto& row) { return row.param.label; });

// a.sql reads fine and sorts first, yet one unreadable script is enough to refuse the whole
// package, and the message names only that script.
TEST_F(BuilderFixture, UnreadableScriptKeepsTheOldPackageAndWritesNothing) {
    run_dir.write("db.dat", "old package");
    run_dir.write("pr_tr/a.sql", "fine");
    // Listed as an ordinary file, yet its first read fails whoever runs the test.
    fs::create_symlink("/proc/self/mem", run_dir.path() / "pr_tr" / "bad.sql");

    EXPECT_FALSE(pack());
    EXPECT_EQ(read_bytes(package_path()), "old package");
    EXPECT_EQ(transcript.lines(), (Lines{"pointer: busy", kApp + "无法打包：bad.sql：文件无法读取", "pointer: restored"}));
    EXPECT_EQ(run_dir_names(), (Lines{"db.dat", "pr_tr"}));
}

// A "*.sql" entry that is no file to read: listed, then refused by name.
class UnreadableScriptTest : public BuilderFixture, public ::testing::WithParamInterface<UnreadableEntry> {};

// If the entry cannot be made as the current user, the row is skipped. lb_1 shows both names, so
// the entry was listed and failed only when it was read.
TEST_P(UnreadableScriptTest, IsNamedAndTheOldPackageStays) {
    run_dir.write("db.dat", "old package");
    run_dir.write("pr_tr/a.sql", "fine");
    if (!GetParam().make(run_dir.path() / "pr_tr" / "bad.sql")) GTEST_SKIP() << "cannot make it as this user";
    // Held from here to the end of the test, so pack runs under it but make did not.
    const WithoutReadOverride as_plain_user;

    EXPECT_FALSE(pack());

    EXPECT_EQ(read_bytes(package_path()), "old package");
    EXPECT_EQ(lb_1.items(), (Lines{"a.sql", "bad.sql"}));
    EXPECT_EQ(transcript.lines(), (Lines{"pointer: busy", kApp + "无法打包：bad.sql：文件无法读取", "pointer: restored"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableScriptTest, ::testing::ValuesIn(kUnreadableEntries),
                         [](const auto& row) { return std::string(row.param.label); });

// What stands where the package goes, if not a regular file: the builder
// refuses it before it lists or reads anything, and it stays as it was.
struct PackageTargetCase {
    const char* label;
    bool (*make)(const fs::path& target);  // false when this user cannot make it
};

void PrintTo(const PackageTargetCase& row, std::ostream* out) { *out << row.label; }

// Each row turns db.dat into something other than a regular file; the directory row's
// fs::create_directory reports true when it made a new directory.
const PackageTargetCase kPackageTargets[] = {
    {"directory", [](const fs::path& target) { return fs::create_directory(target); }},
    {"fifo", make_fifo},
    {"socket", make_socket},
    {"device", make_device},
    {"link_to_a_fifo",
     [](const fs::path& target) {
         // The link is relative, so 'pipe' resolves beside the link; it dangles until make_fifo
         // creates its target, and the row reports that call's result.
         fs::create_symlink("pipe", target);
         return make_fifo(target.parent_path() / "pipe");
     }},
};

class PackageTargetTest : public BuilderFixture, public ::testing::WithParamInterface<PackageTargetCase> {};

// symlink_status does not follow links, so the link row is compared as a link, and before records
// the kind that must survive the refused pack.
TEST_P(PackageTargetTest, IsRefusedBeforeAnythingElseAndKeepsItsKind) {
    run_dir.write("pr_tr/a.sql", "fine");
    if (!GetParam().make(package_path())) GTEST_SKIP() << "cannot make it as this user";
    const fs::file_type before = fs::symlink_status(package_path()).type();

    EXPECT_FALSE(pack());

    EXPECT_EQ(fs::symlink_status(package_path()).type(), before);
    // An empty lb_1 proves the target was checked before any script was listed.
    EXPECT_EQ(lb_1.count(), 0) << "the scripts were listed before the target was checked";
    EXPECT_EQ(transcript.lines(), (Lines{"pointer: busy",
                                         kApp + "无法写入文件：" + package_path().string() + "（不是普通文件）",
                                         "pointer: restored"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PackageTargetTest, ::testing::ValuesIn(kPackageTargets),
                         [](const auto& row) { return std::string(row.param.label); });

// The ways a complete new package can fail to reach the disk. Each leaves
// the package as it was, byte for byte, and no temporary file beside it.
enum class WriteFault { write_cut_short, read_only_directory };

// A named row of the write-failure table; label becomes the suffix of the test name.
struct WriteFaultCase {
    const char* label;
    WriteFault fault;
};

// The file-size limit of the process cut to a few bytes for its lifetime, as
// a full disk would cut the write; root ignores permissions, but not this.
class FileSizeLimit {
public:
    // Saves the current limits, then lowers only the soft limit. SIGXFSZ is ignored so that a
    // write past the limit fails with an error the builder can report, instead of the signal
    // ending the test process.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);  // a failed write instead of the signal
        rlimit cut = previous_;
        cut.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &cut);
    }
    // Restores the limit and then the previous handler, the reverse of the constructor.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    // Filled by getrlimit in the constructor; previous_handler_ holds whatever std::signal
    // returned.
    rlimit previous_{};
    void (*previous_handler_)(int) = SIG_DFL;
};

// A directory that takes no new entries for the guard's lifetime: without its
// write permissions, and, as root passes over permissions, with the file
// system's immutable flag, which binds root too.
class ReadOnlyDirectory {
public:
    // Write bits go first; then the flags are read and written back with FS_IMMUTABLE_FL added.
    // immutable_ is true only when the open and both ioctl calls succeed; setting the flag needs
    // CAP_LINUX_IMMUTABLE, so for an ordinary user it fails and the removed permissions do the
    // work.
    explicit ReadOnlyDirectory(const fs::path& directory) : directory_(directory) {
        fs::permissions(directory_, kWrite, fs::perm_options::remove);
        fd_ = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        immutable_ = fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0 &&
                     ::ioctl(fd_, FS_IOC_SETFLAGS, &(flags |= FS_IMMUTABLE_FL)) == 0;
    }
    // The flag is cleared before the mode change, because an immutable directory also refuses
    // chmod; only owner write is added back.
    ~ReadOnlyDirectory() {
        int flags = 0;
        if (immutable_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0)
            ::ioctl(fd_, FS_IOC_SETFLAGS, &(flags &= ~FS_IMMUTABLE_FL));
        if (fd_ >= 0) ::close(fd_);
        fs::permissions(directory_, fs::perms::owner_write, fs::perm_options::add);
    }
    ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
    ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;

    // False where root runs the test on a file system without the flag.
    bool refuses_writes() const { return immutable_ || ::geteuid() != 0; }

private:
    // All three write bits, so neither group nor other write can let entries in.
    static constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::path directory_;
    int fd_ = -1;
    bool immutable_ = false;
};

class UnwritablePackageTest : public BuilderFixture, public ::testing::WithParamInterface<WriteFaultCase> {};

// The 4096-byte script makes a package larger than the 1024-byte limit. Each guard lives only
// inside its branch, so it is lifted before the checks read db.dat and list the directory. The
// message names db.dat without the not-a-regular-file remark of the target test.
TEST_P(UnwritablePackageTest, OldPackageStaysNoTemporaryFileIsLeftAndTheMessageNamesThePath) {
    run_dir.write("pr_tr/a.sql", std::string(4096, 'a'));
    run_dir.write("db.dat", "old package");

    bool packed = true;
    if (GetParam().fault == WriteFault::write_cut_short) {
        const FileSizeLimit limit(1024);
        packed = pack();
    } else if (GetParam().fault == WriteFault::read_only_directory) {
        const ReadOnlyDirectory read_only(run_dir.path());
        // For root without the flag, the directory would still take new files, so the pack could
        // not be made to fail.
        if (!read_only.refuses_writes()) GTEST_SKIP() << "root on a file system without the immutable flag";
        packed = pack();
    } else {
        packed = pack();
    }

    EXPECT_FALSE(packed);
    EXPECT_EQ(read_bytes(package_path()), "old package");
    EXPECT_EQ(run_dir_names(), (Lines{"db.dat", "pr_tr"}));
    EXPECT_EQ(transcript.lines(), (Lines{"pointer: busy", kApp + "无法写入文件：" + (run_dir.path() / "db.dat").string(),
                                         "pointer: restored"}));
}

INSTANTIATE_TEST_SUITE_P(Faults, UnwritablePackageTest,
                         ::testing::Values(WriteFaultCase{"write_cut_short", WriteFault::write_cut_short},
                                           WriteFaultCase{"read_only_directory", WriteFault::read_only_directory}),
                         [](const auto& row) { return std::string(row.param.label); });

// Locks pr_tr/ and drops the read override, then a probe listing proves the directory really
// cannot be listed before packing. The message names the source with the trailing separator that
// source / "" adds.
TEST_F(BuilderFixture, DirectoryWithoutReadPermissionKeepsTheOldPackage) {
    run_dir.write("db.dat", "old package");
    run_dir.write("pr_tr/a.sql", "fine");
    const fs::path source = run_dir.path() / "pr_tr";
    const NoPermissions locked(source);
    const WithoutReadOverride as_plain_user;
    std::error_code error;
    fs::directory_iterator probe(source, error);
    ASSERT_TRUE(error) << "the locked directory can still be listed, so the test would prove nothing";

    EXPECT_FALSE(pack());
    EXPECT_EQ(read_bytes(package_path()), "old package");
    EXPECT_EQ(transcript.lines(),
              (Lines{"pointer: busy", kApp + "无法读取脚本目录：" + (source / "").string(), "pointer: restored"}));
}

}  // namespace
