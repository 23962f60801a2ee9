// `dbupgrade verify` and `dbupgrade run --verify` as an administrator meets
// them, against a peer whose rules declare which objects the database holds:
// every check is answered 1 (present) unless the test names its query.

#include "peer_run.h"

#include "procpack/package_format.h"
#include "statements.h"
#include "upgrade/schema_checks.h"
#include "upgrade/step_catalogue.h"

#include <nlohmann/json.hpp>

#include <regex>

namespace {

using statements::kVerifyLockQuery;

// The five objects that the tests take away, each as its check asks for it.
const std::string kMissingTable =
    "select case when OBJECTPROPERTY(OBJECT_ID('[dbo].[t_vipday_item]'), 'IsUserTable') = 1 then 1 else 0 end";
const std::string kMissingColumn = "select case when COL_LENGTH('t_im_flow', 'sheet_item') is null then 0 else 1 end";
const std::string kUnencryptedProcedure =
    "select case when exists (select 1 from syscomments where id = object_id(N'pr_a') and encrypted = 1) then 1 "
    "else 0 end";
const std::string kAbsentMenuRow = "select case when exists (select 1 from t_sys_menu where menu_id = '6407') then 1 else 0 end";
const std::string kIndexStillThere =
    "select case when INDEXPROPERTY(OBJECT_ID('t_sys_pos_status_history'), 'Index_1', 'IndexID') is null then 1 else 0 end";

// In the order of the checks: the catalogue's, then the package's.
const Lines kMissingLines{
    "missing: no index Index_1 on t_sys_pos_status_history; made by step 00000000, statement 8 (drop   INDEX "
    "t_sys_pos_status_history.Index_1)",
    "missing: menu row 6407 in t_sys_menu; made by step 20170521, statement 1 (insert into t_sys_menu values ( "
    "'6407' , '储值卡余额查询' , ...)",
    "missing: table [dbo].[t_vipday_item]; made by step 20170521, statement 3 (CREATE TABLE [dbo].[t_vipday_item] ()",
    "missing: column t_im_flow.sheet_item; made by step 20170521, statement 45 (alter table t_im_flow add "
    "sheet_item varchar(20)  null)",
    "missing: encrypted procedure pr_a; made by db.dat entry pr_a_MS.sql",
};

// The catalogue's checks, the procedure of b.sql and the one of the package.
const std::size_t kChecks = expected_schema_checks(shipped_catalogue()).size() + 2;

std::string closing_line(std::size_t present, std::size_t missing, std::size_t not_checked) {
    return "verify: " + std::to_string(kChecks) + " checks: " + std::to_string(present) + " present, " +
           std::to_string(missing) + " missing, " + std::to_string(not_checked) + " not checked";
}

struct VerifyFixture : PeerRunFixture {
    VerifyFixture() {
        install_dir.write("32k/b.sql", script_of("pr_b") + "\r\nGO\r\n");
        run_dir.write("db.dat", write_package({{"pr_a_MS.sql", script_of("pr_a")}, {"pr_c.sql", script_of("pr_c")}}));
        peer.answer_prefix("select case when ", PeerAnswer::row("1"));
    }

    // The database lacks the objects whose checks these are.
    void lacks(const Lines& checks) {
        for (const std::string& check : checks) peer.answer_exact(check, PeerAnswer::row("0"));
    }

    ProcessResult verify() const { return command("verify", {"--run-dir", run_dir.path().string()}); }

    // What the verification's own connection sent after connecting.
    Lines sent_after_connecting(int login = 1) const {
        Lines sent = batches_of(peer, connection_of_login(peer, login));
        if (sent.size() < kConnectionBatches.size() || !std::equal(kConnectionBatches.begin(), kConnectionBatches.end(), sent.begin()))
            return {"not connected as the window connects"};
        return {sent.begin() + std::ptrdiff_t(kConnectionBatches.size()), sent.end()};
    }
};

TEST_F(VerifyFixture, AllInPlaceSaysSoInOneLineAndExitsZero) {
    const ProcessResult result = verify();

    EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
    EXPECT_EQ(lines_of(result.out), Lines{closing_line(kChecks, 0, 0)});
}

TEST_F(VerifyFixture, ReportsExactlyTheMissingObjectsAndExitsEight) {
    lacks({kMissingTable, kMissingColumn, kUnencryptedProcedure, kAbsentMenuRow, kIndexStillThere});

    const ProcessResult result = verify();

    EXPECT_EQ(result.exit_status, 8) << result.out << result.err;
    Lines expected = kMissingLines;
    expected.push_back(closing_line(kChecks - 5, 5, 0));
    EXPECT_EQ(lines_of(result.out), expected);
}

// Everything after the login goes out as a query of one row: the shared lock,
// never released, then the checks, each of one column that reads 1 or 0.
TEST_F(VerifyFixture, AfterConnectingOnlySingleRowQueriesAreSent) {
    lacks({kMissingColumn});

    const ProcessResult result = verify();

    ASSERT_EQ(result.exit_status, 8) << result.out << result.err;
    const Lines sent = sent_after_connecting();
    ASSERT_EQ(sent.size(), 1 + kChecks);
    EXPECT_EQ(sent.front(), kVerifyLockQuery);
    const std::regex one_row("select case when .* then [01] else [01] end");
    for (auto it = sent.begin() + 1; it != sent.end(); ++it)
        EXPECT_TRUE(std::regex_match(*it, one_row)) << *it;
    for (const PeerRequest& request : peer.requests())
        EXPECT_TRUE(request.kind == PeerRequest::Kind::login || request.kind == PeerRequest::Kind::batch)
            << transcript_line(request);
}

TEST_F(VerifyFixture, ACheckTheServerRefusesIsNotCheckedAndExitsFive) {
    peer.answer_exact(kAbsentMenuRow, PeerAnswer::fail(208, "Invalid object name 't_sys_menu'."));

    const ProcessResult result = verify();

    EXPECT_EQ(result.exit_status, 5) << result.out << result.err;
    EXPECT_EQ(lines_of(result.out),
              (Lines{"not checked: menu row 6407 in t_sys_menu; made by step 20170521, statement 1 (insert into "
                     "t_sys_menu values ( '6407' , '储值卡余额查询' , ...); [FreeTDS][SQL Server]Invalid object name "
                     "'t_sys_menu'.",
                     closing_line(kChecks - 1, 0, 1)}));
}

TEST_F(VerifyFixture, AMissingObjectGoesBeforeACheckThatCouldNotBeAnswered) {
    lacks({kMissingColumn});
    peer.answer_exact(kAbsentMenuRow, PeerAnswer::fail(208, "Invalid object name 't_sys_menu'."));

    EXPECT_EQ(verify().exit_status, 8);
}

TEST_F(VerifyFixture, ALostConnectionStopsTheChecksAndExitsFive) {
    peer.close_at_batch(int(kConnectionBatches.size()) + 1 + 10);

    const ProcessResult result = verify();

    EXPECT_EQ(result.exit_status, 5) << result.out << result.err;
    const Lines out = lines_of(result.out);
    ASSERT_EQ(out.size(), 1u) << result.out;
    EXPECT_EQ(out[0].rfind(closing_line(9, 0, kChecks - 9) + "; the connection was lost: ", 0), 0u) << out[0];
    EXPECT_EQ(sent_after_connecting().size(), 1u + 10u);
}

TEST_F(VerifyFixture, AMissingPackageIsRefusedBeforeAnyCheck) {
    std::filesystem::remove(run_dir.path() / "db.dat");

    const ProcessResult result = verify();

    EXPECT_EQ(result.exit_status, 1) << result.out << result.err;
    EXPECT_NE(result.err.find("verify: package " + (run_dir.path() / "db.dat").string() + " not found"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(sent_after_connecting(), Lines{});
}

struct HeldLockFixture : VerifyFixture {
    LockHolder other{peer};  // another computer's upgrade
};

TEST_F(HeldLockFixture, AnUpgradeThatHoldsTheLockStopsTheVerificationWithSix) {
    const ProcessResult result = verify();

    EXPECT_EQ(result.exit_status, 6) << result.out << result.err;
    EXPECT_EQ(lines_of(result.out),
              Lines{"[Corvane商业管理软件] 另一台电脑正在升级此数据库，请等它完成后再运行本程序。"});
    EXPECT_EQ(sent_after_connecting(2), Lines{kVerifyLockQuery});
}

struct RunVerifyFixture : VerifyFixture {
    std::filesystem::path report_file = run_dir.path() / "report.json";

    nlohmann::json report() const { return nlohmann::json::parse(read_bytes(report_file)); }
};

TEST_F(RunVerifyFixture, AFullRunThatLeavesAllInPlaceExitsZeroAndReportsEveryCheck) {
    const ProcessResult result = run({"--verify", "--report", report_file.string()});

    EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
    EXPECT_EQ(lines_of(result.out).back(), closing_line(kChecks, 0, 0));
    const nlohmann::json checks = report()["checks"];
    ASSERT_EQ(checks.size(), kChecks);
    EXPECT_EQ(checks.back(), (nlohmann::json{{"expected", "encrypted procedure pr_a"},
                                             {"made_by", "db.dat entry pr_a_MS.sql"},
                                             {"verdict", "present"}}));
}

TEST_F(RunVerifyFixture, ARunThatWouldExitZeroExitsEightWhenSomethingIsMissing) {
    lacks({kMissingColumn});

    const ProcessResult result = run({"--verify", "--report", report_file.string()});

    EXPECT_EQ(result.exit_status, 8) << result.out << result.err;
    const Lines out = lines_of(result.out);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[out.size() - 2], kMissingLines[3]);
    const nlohmann::json doc = report();
    EXPECT_EQ(doc["exit_status"], 8);
    std::size_t missing = 0;
    for (const nlohmann::json& check : doc["checks"]) missing += check["verdict"] == "missing";
    EXPECT_EQ(missing, 1u);
}

TEST_F(RunVerifyFixture, ARunThatFailedKeepsItsOwnStatusAndStillReportsTheChecks) {
    peer.answer_prefix("create procedure pr_a", PeerAnswer::fail(2714, "There is already an object named 'pr_a'."));
    lacks({kUnencryptedProcedure});

    const ProcessResult result = run({"--verify", "--report", report_file.string()});

    EXPECT_EQ(result.exit_status, 4) << result.out << result.err;
    const nlohmann::json checks = report()["checks"];
    ASSERT_EQ(checks.size(), kChecks);
    EXPECT_EQ(checks.back()["verdict"], "missing");
}

TEST_F(RunVerifyFixture, WithoutVerifyTheReportHoldsNoChecks) {
    const ProcessResult result = run({"--report", report_file.string()});

    EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
    EXPECT_TRUE(report()["checks"].is_null());
}

TEST_F(RunVerifyFixture, ADryRunCannotVerify) {
    const ProcessResult result = run({"--dry-run", "--verify"});

    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(peer.request_count(), 0u);
}

}  // namespace
