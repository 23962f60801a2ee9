#include "procpack/builder.h"

#include "map_settings.h"
#include "procpack/package_format.h"
#include "recording_operator.h"
#include "runtime/codepage.h"
#include "scripted_session.h"
#include "temp_dir.h"
#include "window/w_db_upgrade.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;
const std::string kApp = "msgbox [Corvane商业管理软件] ";

// Takes every permission from a directory for the life of the object.
class NoPermissions {
public:
    explicit NoPermissions(fs::path path) : path_(std::move(path)) { fs::permissions(path_, fs::perms::none); }
    ~NoPermissions() { fs::permissions(path_, fs::perms::owner_all); }
    NoPermissions(const NoPermissions&) = delete;
    NoPermissions& operator=(const NoPermissions&) = delete;

private:
    fs::path path_;
};

// Root reads a directory whatever its mode, through two capabilities; this
// thread gives them up for the life of the object (they stay permitted, so
// they come back), so that a directory without read permission is unreadable
// to whoever runs the test. A user without them is not affected.
class WithoutReadOverride {
public:
    WithoutReadOverride() {
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        syscall(SYS_capset, &header_, lowered);
    }
    ~WithoutReadOverride() { syscall(SYS_capset, &header_, saved_); }
    WithoutReadOverride(const WithoutReadOverride&) = delete;
    WithoutReadOverride& operator=(const WithoutReadOverride&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};

struct BuilderFixture : ::testing::Test {
    TempDir run_dir;
    Transcript transcript;
    ScriptedSession sqlca{transcript};
    RecordingOperator ops{transcript};
    MapSettings settings;
    w_db_upgrade w{sqlca, ops, settings};

    BuilderFixture() { w.is_runpath = run_dir.ansi(); }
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

    ASSERT_TRUE(cb_get_clicked(w));
    const std::string first = read_bytes(package_path());
    EXPECT_EQ(first, write_package({{"A.sql", std::string(40000, 'a')}, {"b.sql", "b\r\n"}, {to_ansi("过程.sql"), gbk_script}}));
    EXPECT_EQ(w.lb_1.items(), (Lines{"A.sql", "b.sql", to_ansi("过程.sql")}));

    ASSERT_TRUE(cb_get_clicked(w));
    EXPECT_EQ(read_bytes(package_path()), first);
    EXPECT_EQ(transcript.lines(), (Lines{"pointer: busy", "pointer: restored", "pointer: busy", "pointer: restored"}));
}

TEST_F(BuilderFixture, MissingDirectoryKeepsTheOldPackage) {
    run_dir.write("db.dat", "old package");
    EXPECT_FALSE(cb_get_clicked(w));
    EXPECT_EQ(read_bytes(package_path()), "old package");
    EXPECT_EQ(transcript.lines(), (Lines{"pointer: busy", kApp + "找不到脚本目录：" + (run_dir.path() / "pr_tr/").string(),
                                         "pointer: restored"}));
}

struct RefusalCase {
    std::string label;
    std::vector<std::pair<std::string, std::string>> scripts;  // UTF-8 name under pr_tr/, bytes
    std::string message;                                       // after the title; "{dir}" is the source directory
};

void PrintTo(const RefusalCase& row, std::ostream* out) { *out << row.label; }

const std::string kClash = "：脚本或文件名含有包文件的分隔符";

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
    std::string message = GetParam().message;
    if (const std::size_t at = message.find("{dir}"); at != std::string::npos)
        message.replace(at, 5, (run_dir.path() / "pr_tr/").string());

    EXPECT_FALSE(cb_get_clicked(w));
    EXPECT_EQ(read_bytes(package_path()), "old package");
    EXPECT_EQ(transcript.lines(), (Lines{"pointer: busy", kApp + message, "pointer: restored"}));
    EXPECT_EQ(run_dir_names(), (Lines{"db.dat", "pr_tr"}));
}

INSTANTIATE_TEST_SUITE_P(Scripts, BuilderRefusalTest, ::testing::ValuesIn(refusal_cases()),
                         [](const auto& row) { return row.param.label; });

TEST_F(BuilderFixture, UnreadableScriptKeepsTheOldPackageAndLeavesNoTemporaryFile) {
    run_dir.write("db.dat", "old package");
    run_dir.write("pr_tr/a.sql", "fine");
    // Listed as an ordinary file, yet its first read fails whoever runs the test.
    fs::create_symlink("/proc/self/mem", run_dir.path() / "pr_tr" / "bad.sql");

    EXPECT_FALSE(cb_get_clicked(w));
    EXPECT_EQ(read_bytes(package_path()), "old package");
    EXPECT_EQ(transcript.lines(), (Lines{"pointer: busy", kApp + "无法打包：bad.sql：文件无法读取", "pointer: restored"}));
    EXPECT_EQ(run_dir_names(), (Lines{"db.dat", "pr_tr"}));
}

TEST_F(BuilderFixture, DirectoryWithoutReadPermissionKeepsTheOldPackage) {
    run_dir.write("db.dat", "old package");
    run_dir.write("pr_tr/a.sql", "fine");
    const fs::path source = run_dir.path() / "pr_tr";
    const NoPermissions locked(source);
    const WithoutReadOverride as_plain_user;
    std::error_code error;
    fs::directory_iterator probe(source, error);
    ASSERT_TRUE(error) << "the locked directory can still be listed, so the test would prove nothing";

    EXPECT_FALSE(cb_get_clicked(w));
    EXPECT_EQ(read_bytes(package_path()), "old package");
    EXPECT_EQ(transcript.lines(),
              (Lines{"pointer: busy", kApp + "无法读取脚本目录：" + (source / "").string(), "pointer: restored"}));
}

}  // namespace
