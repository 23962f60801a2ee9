// dbupgrade.exe, the Windows build, run under Wine against the peer: the
// settings in the Wine registry's 32-bit view, the statements through Wine's
// odbc32, unixODBC and FreeTDS. What reaches the server has to be what the
// Linux client sends. Run by the Windows build's tests, which name the
// program and the Wine prefix:
//   DBUP_WINDOWS_EXE  dbupgrade.exe
//   DBUP_WINE_RUN     tests/win32/wine_run.sh, which runs it in WINEPREFIX

#include "dbupgrade_process.h"
#include "procpack/package_format.h"
#include "runtime/codepage.h"
#include "tds_peer.h"
#include "temp_dir.h"
#include "upgrade_stream.h"
#include "wire_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Runs a Windows program under Wine, in the prefix that WINEPREFIX names.
ProcessResult run_windows(const fs::path& directory, Lines program_and_arguments) {
    program_and_arguments.insert(program_and_arguments.begin(), environment("DBUP_WINE_RUN"));
    return run_process(program_and_arguments, ProcessSetup{.directory = directory, .environment = {}, .output = {}});
}

// The Wine prefix sees the Linux file system as drive Z:.
std::string windows_path(const fs::path& path) {
    std::string out = "Z:" + path.string();
    for (char& c : out) c = c == '/' ? '\\' : c;
    return out;
}

class WineRunCommand : public ::testing::Test {
protected:
    TdsPeer peer;
    TempDir dir;

    void SetUp() override {
        ASSERT_FALSE(environment("DBUP_WINDOWS_EXE").empty() || environment("DBUP_WINE_RUN").empty())
            << "run through the Windows build's tests, which set DBUP_WINDOWS_EXE and DBUP_WINE_RUN";
        // The install folder named in Chinese: the path comes from the registry as Windows holds it.
        dir.write("零售/32k/a.sql", to_ansi(kScriptA));
        dir.write("零售/32k/B.sql", to_ansi(kScriptB));
        dir.write("run/db.dat", write_package({{to_ansi("pr_MS_会员.sql"), to_ansi("drop procedure pr_vip\r\ngo\r\n"
                                                                                  "create procedure pr_vip\r\nas\r\nbegin\r\n"
                                                                                  "select '会员积分查询'\r\nend")}}));
        peer.answer_prefix("create procedure pr_vip", PeerAnswer::uncounted());
        set_setting("SERVERNAME", peer.server_name());
        // A Chinese database name: the login goes through the wide entry points.
        set_setting("DATABASE", "门店");
        set_setting("PATH", windows_path(dir.path() / "零售"));
        set_setting("ODBC_DRIVER", "FreeTDS");
    }

    // A string value under HKEY_LOCAL_MACHINE\SOFTWARE\vantrel, where the
    // 32-bit retail software writes it.
    void set_setting(const std::string& name, const std::string& utf8_value) {
        const ProcessResult added = run_windows(
            dir.path(), {"reg", "add", "HKLM\\SOFTWARE\\vantrel", "/v", name, "/t", "REG_SZ", "/d", utf8_value, "/f", "/reg:32"});
        ASSERT_EQ(added.exit_status, 0) << from_ansi(added.out) << added.err;
    }

    ProcessResult run() { return run_windows(dir.path() / "run", {environment("DBUP_WINDOWS_EXE"), "run"}); }
};

TEST_F(WineRunCommand, UpgradeOfAChineseNamedDatabaseSendsTheCatalogueStreamThenInstallsThePackage) {
    const ProcessResult result = run();

    const std::string output = from_ansi(result.out);
    EXPECT_EQ(result.exit_status, 0) << output << result.err;
    EXPECT_NE(output.find("[Corvane商业管理软件] 更新成功！"), std::string::npos) << output;
    EXPECT_EQ(peer.marker(), "20170521");
    const Lines installer{"batch: drop procedure pr_vip",
                          "batch: create procedure pr_vip\r\n with ENCRYPTION as\r\nbegin\r\nselect '会员积分查询'\r\nend"};
    // The disconnect at exit: FreeTDS rolls back the empty transaction that
    // the closing commit opened.
    const Lines disconnect{"tm: rollback and begin"};
    EXPECT_EQ(peer.transcript(), join({connection_requests("门店"), {kLock, kMarkerQuery, kMarkerInsert}, kCommitInAutoCommit,
                                       {kMarkerQuery}, catalogue_from("00000000"), installer, kClosing, disconnect}));
}

TEST_F(WineRunCommand, RefusedLoginExitsWithStatus2AndBothMessages) {
    peer.refuse_login(18456, "Login failed for user 'vantrel'.");

    const ProcessResult result = run();

    const std::string output = from_ansi(result.out);
    EXPECT_EQ(result.exit_status, 2) << output << result.err;
    EXPECT_NE(output.find("[Corvane商业管理软件] 不能连接到数据库！(错误信息：[FreeTDS][SQL Server]Login failed for "
                          "user 'vantrel'."),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("[Corvane商业管理软件] 不能连接到数据库\r\n"), std::string::npos) << output;
    EXPECT_EQ(peer.batches(), Lines{});
}

}  // namespace
