/*
 * Builds the store computer that the Wine tests run against, and the transcript the peer should
 * record for a complete run. SetUp writes two scripts into a Chinese-named folder and a db.dat
 * package holding one procedure file. It gives the peer its own answer for the procedure's create
 * batch, then writes four settings into the Wine registry through reg.exe, stopping at the first
 * that fails. whole_run joins the connection requests, the lock and marker statements, the
 * catalogue from marker "00000000", the package install, the closing requests and the disconnect,
 * in the order the peer receives them.
 */
#include "wine_fixture.h"

#include "procpack/package_format.h"
#include "runtime/codepage.h"
#include "wine_programs.h"
#include "wire_fixture.h"

const std::string WineFixture::kDatabase = "门店";

// The expected create batch carries WITH ENCRYPTION, which the packaged script does not contain.
Lines WineFixture::whole_run() {
    // The entry in its own transaction; auto-commit back on is a commit and
    // FreeTDS's rollback of the empty transaction that the commit opened.
    const Lines package_install{
        "tm: begin",
        "batch: drop procedure pr_vip",
        "batch: create procedure pr_vip\r\n with ENCRYPTION as\r\nbegin\r\nselect '会员积分查询'\r\nend",
        "tm: commit and begin",
        "tm: commit and begin",
        "tm: rollback"};
    // FreeTDS rolls back the empty transaction that the closing commit opened.
    const Lines disconnect{"tm: rollback and begin"};
    return join({connection_requests(kDatabase), {kLock, kMarkerQuery, kMarkerInsert}, kCommitInAutoCommit, {kMarkerQuery},
                 catalogue_from("00000000"), package_install, kClosing, disconnect});
}

void WineFixture::SetUp() {
    // Every registry write below runs through that script, so SetUp stops here without it.
    ASSERT_FALSE(environment("DBUP_WINE_RUN").empty()) << "run through the Windows build's tests, which set DBUP_WINE_RUN";
    dir.write("零售/32k/a.sql", to_ansi(kScriptA));
    dir.write("零售/32k/B.sql", to_ansi(kScriptB));
    dir.write("run/db.dat", write_package({{to_ansi("pr_MS_会员.sql"), to_ansi("drop procedure pr_vip\r\ngo\r\n"
                                                                              "create procedure pr_vip\r\nas\r\nbegin\r\n"
                                                                              "select '会员积分查询'\r\nend")}}));
    peer.answer_prefix("create procedure pr_vip", PeerAnswer::uncounted());
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"SERVERNAME", peer.server_name()},
                                      {"DATABASE", kDatabase},
                                      {"PATH", windows_path(dir.path() / "零售")},
                                      {"ODBC_DRIVER", "FreeTDS"}}) {
        // Each setting is a separate reg run; a nonzero exit stops SetUp and reports its output,
        // decoded from ANSI.
        const ProcessResult added = set_setting(dir.path(), name, value);
        ASSERT_EQ(added.exit_status, 0) << name << ": " << from_ansi(added.out) << added.err;
    }
}
