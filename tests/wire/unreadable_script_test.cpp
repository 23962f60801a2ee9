// A "*.sql" entry of the installed script directory that cannot be read (a
// link that leads nowhere, a FIFO, a socket, a device, a file without read
// permission) fails the run and the verification as an unreadable script
// does, and the report lists it with every other script of the directory.

#include "peer_run.h"
#include "procpack/package_format.h"
#include "special_files.h"

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

using nlohmann::json;

struct UnreadableScriptRun : PeerRunFixture, ::testing::WithParamInterface<UnreadableEntry> {
    fs::path report = run_dir.path() / "report.json";

    UnreadableScriptRun() { run_dir.write("db.dat", write_package({{"pr_MS_a.sql", script_of("pr_a")}})); }

    // Run as root, without the privilege to read a file of mode 000.
    ProcessResult as_plain_user(const std::string& subcommand, const Lines& extra = {}) const {
        Lines args{subcommand, "--settings", settings.string(), "--run-dir", run_dir.path().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_dbupgrade(args, {.directory = {}, .environment = {}, .output = {}, .without_read_override = true});
    }
};

TEST_P(UnreadableScriptRun, RunListsItAsFailedExitsFourAndReportsEveryScript) {
    if (!GetParam().make(install_dir.path() / "32k" / "b.sql")) GTEST_SKIP() << "cannot make it as this user";
    install_dir.write("32k/c.sql/inner.sql", "print 'in a directory'\r\nGO\r\n");
    install_dir.write("32k/ö.sql", "print 'named outside GBK'\r\nGO\r\n");

    const ProcessResult result = as_plain_user("run", {"--report", report.string()});

    EXPECT_EQ(result.exit_status, 4) << result.out << result.err;
    const Lines out = lines_of(result.out);
    EXPECT_NE(std::find(out.begin(), out.end(), "b.sql 失败：无法读取文件"), out.end()) << result.out;
    const json doc = json::parse(read_bytes(report));
    EXPECT_EQ(doc["scripts"],
              (json{{{"name", "?.sql"}, {"failed_batches", {{{"batch", nullptr}, {"error", "文件名无法用 GBK 表示"}}}}},
                    {{"name", "b.sql"}, {"failed_batches", {{{"batch", nullptr}, {"error", "无法读取文件"}}}}}}));
}

TEST_P(UnreadableScriptRun, VerifyRefusesToPassOverItAndExitsOne) {
    if (!GetParam().make(install_dir.path() / "32k" / "b.sql")) GTEST_SKIP() << "cannot make it as this user";

    const ProcessResult result = as_plain_user("verify");

    EXPECT_EQ(result.exit_status, 1) << result.out << result.err;
    const std::string problem = "script " + (install_dir.path() / "32k/b.sql").string() + " cannot be read";
    EXPECT_EQ(lines_of(result.err),
              (Lines{"dbupgrade: verify: " + problem, "dbupgrade: verify: " + problem + " (exit 1)"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableScriptRun, ::testing::ValuesIn(kUnreadableEntries),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
