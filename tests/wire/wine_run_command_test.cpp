// dbupgrade.exe, the Windows build, run under Wine against the peer: the
// settings in the Wine registry's 32-bit view, the statements through Wine's
// odbc32, unixODBC and FreeTDS. What reaches the server has to be what the
// Linux client sends. Run by the Windows build's tests, which name the
// program and the Wine prefix:
//   DBUP_WINDOWS_EXE  dbupgrade.exe
//   DBUP_WINE_RUN     tests/win32/wine_run.sh, which runs it in WINEPREFIX

#include "catalogue_lines.h"
#include "runtime/codepage.h"
#include "wine_fixture.h"
#include "wine_programs.h"
#include "wire_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class WineRunCommand : public WineFixture {
protected:
    void SetUp() override {
        ASSERT_FALSE(environment("DBUP_WINDOWS_EXE").empty()) << "run through the Windows build's tests, which set it";
        WineFixture::SetUp();
    }

    ProcessResult run() { return run_windows(run_directory(), {environment("DBUP_WINDOWS_EXE"), "run"}); }
};

TEST_F(WineRunCommand, UpgradeOfAChineseNamedDatabaseSendsTheCatalogueStreamThenInstallsThePackage) {
    const ProcessResult result = run();

    const std::string output = from_ansi(result.out);
    EXPECT_EQ(result.exit_status, 0) << output << result.err;
    EXPECT_NE(output.find("[Corvane商业管理软件] 更新成功！"), std::string::npos) << output;
    EXPECT_EQ(peer.marker(), final_marker());
    EXPECT_EQ(peer.transcript(), whole_run());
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

// ö and 😀 have no GBK form: the registry holds them, the login would not.
TEST_F(WineRunCommand, ADatabaseNameGbkCannotHoldIsRefusedBeforeConnectingWithStatus1) {
    const ProcessResult set = set_setting(dir.path(), "DATABASE", "jörg😀");
    ASSERT_EQ(set.exit_status, 0) << from_ansi(set.out) << set.err;

    const ProcessResult result = run();

    const std::string errors = from_ansi(result.err);
    EXPECT_EQ(result.exit_status, 1) << from_ansi(result.out) << errors;
    EXPECT_NE(errors.find("the database name 'j?rg?' of the settings holds a character that GBK cannot hold"),
              std::string::npos)
        << errors;
    EXPECT_EQ(peer.request_count(), 0u);
}

// An administrator points the command at another store's settings: that
// file's server and database are the ones reached, not the registry's.
TEST_F(WineRunCommand, SettingsFileIsReadInPlaceOfTheRegistry) {
    TdsPeer file_peer;
    const std::filesystem::path file = dir.write(
        "商店B.ini", "SERVERNAME=" + file_peer.server_name() + "\r\nDATABASE=" + kDatabase + "\r\nODBC_DRIVER=FreeTDS\r\n");

    const ProcessResult result = run_windows(
        run_directory(), {environment("DBUP_WINDOWS_EXE"), "run", "--settings", windows_path(file), "--dry-run"});

    EXPECT_EQ(result.exit_status, 0) << from_ansi(result.out) << from_ansi(result.err);
    const Lines connection = connection_requests(kDatabase);
    const Lines seen = file_peer.transcript();
    ASSERT_GE(seen.size(), connection.size()) << from_ansi(result.out);
    EXPECT_EQ(Lines(seen.begin(), seen.begin() + connection.size()), connection);
    EXPECT_EQ(peer.request_count(), 0u) << "the registry's server was reached";
}

TEST_F(WineRunCommand, AMissingRegistryValueIsNamedBeforeConnectingWithStatus1) {
    const ProcessResult removed = delete_setting(dir.path(), "DATABASE");
    ASSERT_EQ(removed.exit_status, 0) << from_ansi(removed.out) << removed.err;

    const ProcessResult result = run();

    const std::string errors = from_ansi(result.err);
    EXPECT_EQ(result.exit_status, 1) << from_ansi(result.out) << errors;
    EXPECT_NE(errors.find("registry key HKEY_LOCAL_MACHINE\\SOFTWARE\\vantrel (32-bit view): DATABASE is missing"),
              std::string::npos)
        << errors;
    EXPECT_EQ(peer.request_count(), 0u);
}

// The package the run reads, named as it is or in other letters, and the
// names that Windows takes for a device.
TEST_F(WineRunCommand, AReportOverThePackageOrOntoADeviceIsRefusedBeforeConnecting) {
    const std::string package = read_bytes(run_directory() / "db.dat");
    for (const char* target : {"db.dat", "DB.DAT", "NUL", "con.json", "COM1.txt"}) {
        const ProcessResult result =
            run_windows(run_directory(), {environment("DBUP_WINDOWS_EXE"), "run", "--report", target});
        EXPECT_EQ(result.exit_status, 1) << target << ": " << result.out << result.err;
        EXPECT_NE(result.err.find(std::string("report file '") + target + "' "), std::string::npos) << result.err;
    }
    EXPECT_EQ(read_bytes(run_directory() / "db.dat"), package);
    EXPECT_EQ(peer.request_count(), 0u) << "connected before refusing";
}

}  // namespace
