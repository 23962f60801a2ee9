#include "procpack/builder.h"

#include "procpack/package_format.h"
#include "recording_operator.h"
#include "runtime/codepage.h"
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
#include <vector>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;
const std::string kApp = "msgbox [Corvane商业管理软件] ";

struct BuilderFixture : ::testing::Test {
    TempDir run_dir;
    Transcript transcript;
    RecordingOperator ops{transcript};
    ListBox lb_1;

    bool pack() { return pack_developer_scripts(ops, lb_1, run_dir.ansi()); }
    fs::path package_path() const { return run_dir.path() / "db.dat"; }
    std::vector<std::string> run_dir_names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(run_dir.path())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(BuilderFixture, PacksTheScriptsInListOrderAsTheWriterWouldAndAgainTheSame) {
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

    ASSERT_TRUE(pack());
    EXPECT_EQ(read_bytes(package_path()), first);
    EXPECT_EQ(transcript.lines(), (Lines{"pointer: busy", "pointer: restored", "pointer: busy", "pointer: restored"}));
}

TEST_F(BuilderFixture, EmptyDirectoryGivesTheEndMarkerAlone) {
    fs::create_directory(run_dir.path() / "pr_tr");
    ASSERT_TRUE(pack());
    EXPECT_EQ(read_bytes(package_path()), "@@@@");
}

TEST_F(BuilderFixture, MissingDirectoryKeepsTheOldPackage) {
    run_dir.write("db.dat", "old package");
    EXPECT_FALSE(pack());
    EXPECT_EQ(read_bytes(package_path()), "old package");
    EXPECT_EQ(transcript.lines(), (Lines{"pointer: busy", kApp + "找不到脚本目录：" + (run_dir.path() / "pr_tr/").string(),
                                         "pointer: restored"}));
}

TEST_F(BuilderFixture, UnreadableScriptKeepsTheOldPackageAndWritesNothing) {
    run_dir.write("db.dat", "old package");
    run_dir.write("pr_tr/a.sql", "fine");
    // Listed as an ordinary file, yet its first read fails whoever runs the test.
    fs::create_symlink("/proc/self/mem", run_dir.path() / "pr_tr" / "bad.sql");

    EXPECT_FALSE(pack());
    EXPECT_EQ(read_bytes(package_path()), "old package");
    EXPECT_EQ(transcript.lines(), (Lines{"pointer: busy", kApp + "无法读取脚本文件：bad.sql", "pointer: restored"}));
    EXPECT_EQ(run_dir_names(), (Lines{"db.dat", "pr_tr"}));
}

// The ways a complete new package can fail to reach the disk. Each leaves
// the package as it was, byte for byte, and no temporary file beside it.
enum class WriteFault { rename_onto_directory, write_cut_short, read_only_directory };

struct WriteFaultCase {
    const char* label;
    WriteFault fault;
};

// The file-size limit of the process cut to a few bytes for its lifetime, as
// a full disk would cut the write; root ignores permissions, but not this.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);  // a failed write instead of the signal
        rlimit cut = previous_;
        cut.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &cut);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previous_handler_)(int) = SIG_DFL;
};

// A directory that takes no new entries for the guard's lifetime: without its
// write permissions, and, as root passes over permissions, with the file
// system's immutable flag, which binds root too.
class ReadOnlyDirectory {
public:
    explicit ReadOnlyDirectory(const fs::path& directory) : directory_(directory) {
        fs::permissions(directory_, kWrite, fs::perm_options::remove);
        fd_ = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        immutable_ = fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0 &&
                     ::ioctl(fd_, FS_IOC_SETFLAGS, &(flags |= FS_IMMUTABLE_FL)) == 0;
    }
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
    static constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::path directory_;
    int fd_ = -1;
    bool immutable_ = false;
};

class UnwritablePackageTest : public BuilderFixture, public ::testing::WithParamInterface<WriteFaultCase> {
protected:
    // What stands at db.dat before the run, listed as names and bytes.
    std::vector<std::string> old_package() const {
        if (!fs::is_directory(package_path())) return {read_bytes(package_path())};
        return {"dir", read_bytes(package_path() / "keep")};
    }
};

TEST_P(UnwritablePackageTest, OldPackageStaysNoTemporaryFileIsLeftAndTheMessageNamesThePath) {
    run_dir.write("pr_tr/a.sql", std::string(4096, 'a'));
    if (GetParam().fault == WriteFault::rename_onto_directory) run_dir.write("db.dat/keep", "old package");
    else run_dir.write("db.dat", "old package");
    const std::vector<std::string> before = old_package();

    bool packed = true;
    if (GetParam().fault == WriteFault::write_cut_short) {
        const FileSizeLimit limit(1024);
        packed = pack();
    } else if (GetParam().fault == WriteFault::read_only_directory) {
        const ReadOnlyDirectory read_only(run_dir.path());
        if (!read_only.refuses_writes()) GTEST_SKIP() << "root on a file system without the immutable flag";
        packed = pack();
    } else {
        packed = pack();
    }

    EXPECT_FALSE(packed);
    EXPECT_EQ(old_package(), before);
    EXPECT_EQ(run_dir_names(), (Lines{"db.dat", "pr_tr"}));
    EXPECT_EQ(transcript.lines(), (Lines{"pointer: busy", kApp + "无法写入文件：" + from_ansi(run_dir.ansi()) + "db.dat",
                                         "pointer: restored"}));
}

INSTANTIATE_TEST_SUITE_P(Faults, UnwritablePackageTest,
                         ::testing::Values(WriteFaultCase{"rename_onto_directory", WriteFault::rename_onto_directory},
                                           WriteFaultCase{"write_cut_short", WriteFault::write_cut_short},
                                           WriteFaultCase{"read_only_directory", WriteFault::read_only_directory}),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
