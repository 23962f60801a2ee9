// `dbupgrade verify` and `dbupgrade run --verify` as an administrator meets
// them, against a peer whose rules declare which objects the database holds:
// every check is answered 1 (present) unless the test names its query.

#include "peer_run.h"

#include "catalogue_lines.h"
#include "procpack/package_format.h"
#include "statements.h"
#include "upgrade/check_batches.h"
#include "upgrade/database_verification.h"
#include "upgrade/schema_checks.h"
#include "upgrade/step_catalogue.h"
#include "upgrade/verification_plan.h"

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
        // The fixture's own script creates no procedure: verify would say so.
        std::filesystem::remove(install_dir.path() / "32k" / "a.sql");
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
    // The first missing object, as the output's first line names it.
    const Lines err = lines_of(result.err);
    ASSERT_FALSE(err.empty());
    EXPECT_TRUE(err.back().starts_with("dbupgrade: verify: 5 missing, the first: ")) << err.back();
    EXPECT_TRUE(err.back().ends_with(" (exit 8)")) << err.back();
}

// Everything after the login goes out as a query of one row: the shared lock,
// never released, then the checks, many in one query, each a column that
// reads 1 or 0.
TEST_F(VerifyFixture, AfterConnectingOnlySingleRowQueriesAreSent) {
    lacks({kMissingColumn});

    const ProcessResult result = verify();

    ASSERT_EQ(result.exit_status, 8) << result.out << result.err;
    const Lines sent = sent_after_connecting();
    ASSERT_EQ(sent.size(), 2u) << "the lock, then every check in one query";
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

// A refused batch is asked again one check per query; a loss among them
// stops there.
TEST_F(VerifyFixture, ALostConnectionStopsTheChecksAndExitsFive) {
    peer.answer_exact(kAbsentMenuRow, PeerAnswer::fail(208, "Invalid object name 't_sys_menu'."));
    peer.close_at_batch(int(kConnectionBatches.size()) + 2 + 10);

    const ProcessResult result = verify();

    EXPECT_EQ(result.exit_status, 5) << result.out << result.err;
    const Lines out = lines_of(result.out);
    ASSERT_EQ(out.size(), 1u) << result.out;
    EXPECT_EQ(out[0].rfind(closing_line(9, 0, kChecks - 9) + "; the connection was lost: ", 0), 0u) << out[0];
    EXPECT_EQ(sent_after_connecting().size(), 2u + 10u);
}

// The create put the procedure into its own schema; a stale one of the same
// name in the default schema must not answer for it.
TEST_F(VerifyFixture, AProcedureCreatedInItsOwnSchemaIsLookedForThere) {
    run_dir.write("db.dat", write_package({{"pr_a_MS.sql", script_of("pr_a")},
                                           {"p_sales_MS.sql", "create procedure [sales].[p_sales] as begin end"}}));
    lacks({"select case when exists (select 1 from syscomments where id = object_id(N'[sales].[p_sales]') and "
           "encrypted = 1) then 1 else 0 end"});

    const ProcessResult result = verify();

    EXPECT_EQ(result.exit_status, 8) << result.out << result.err;
    EXPECT_EQ(lines_of(result.out),
              (Lines{"missing: encrypted procedure sales.p_sales; made by db.dat entry p_sales_MS.sql",
                     "verify: " + std::to_string(kChecks + 1) + " checks: " + std::to_string(kChecks) +
                         " present, 1 missing, 0 not checked"}));
}

// A name with a lead byte before a quote: were it quoted, the byte would hide
// the quote from the quoting and the server would read the rest as code.
TEST_F(VerifyFixture, ANameThatIsNotExactlyGbkIsNotCheckedAndNothingButReadingQueriesArrive) {
    const std::string hostile = "a\x81') and encrypted = 1) then 1 else 0 end; drop table t_sys_system; --";
    run_dir.write("db.dat", write_package({{"pr_a_MS.sql", script_of("pr_a")},
                                           {"pr_x_MS.sql", "create procedure [" + hostile + "] as select 1"}}));

    const ProcessResult result = verify();

    EXPECT_EQ(result.exit_status, 0) << "a name no object can bear changes no status\n" << result.out << result.err;
    const Lines out = lines_of(result.out);
    ASSERT_EQ(out.size(), 2u) << result.out;
    EXPECT_EQ(out[0].rfind("not checked: encrypted procedure a", 0), 0u) << out[0];
    EXPECT_NE(out[0].find("; made by db.dat entry pr_x_MS.sql; the name is not valid GBK text, so no object can bear it"),
              std::string::npos)
        << out[0];
    EXPECT_EQ(out[1], "verify: " + std::to_string(kChecks + 1) + " checks: " + std::to_string(kChecks) +
                          " present, 0 missing, 1 not checked");
    const Lines sent = sent_after_connecting();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), kVerifyLockQuery);
    for (auto it = sent.begin() + 1; it != sent.end(); ++it) {
        EXPECT_EQ(it->rfind("select case when ", 0), 0u) << *it;
        EXPECT_EQ(it->find("drop"), std::string::npos) << *it;
        EXPECT_EQ(it->find("t_sys_system; --"), std::string::npos) << *it;
    }
    for (const PeerRequest& request : peer.requests())
        EXPECT_TRUE(request.kind == PeerRequest::Kind::login || request.kind == PeerRequest::Kind::batch)
            << transcript_line(request);
}

// A session that reads one column at a time, as verify did before it sent
// many checks per query: every check then goes alone.
class OneColumnSession : public OdbcSession {
public:
    using OdbcSession::OdbcSession;
    void select_row_read_only(const std::string& query, std::vector<std::string>& row) override {
        Session::select_row_read_only(query, row);
    }
};

// A package of 1,000 entries and 300 installed scripts, some of whose objects
// are missing, and one check that the server refuses.
struct LargeVerifyFixture : VerifyFixture {
    LargeVerifyFixture() {
        std::vector<PackageEntry> entries{{"pr_a_MS.sql", script_of("pr_a")}};
        for (int i = 1; i < 1000; ++i)
            entries.push_back({"pr_p" + std::to_string(i) + "_MS.sql", script_of("pr_p" + std::to_string(i))});
        run_dir.write("db.dat", write_package(entries));
        for (int i = 1; i < 300; ++i)
            install_dir.write("32k/s" + std::to_string(i) + ".sql", script_of("pr_s" + std::to_string(i)));
        lacks({kMissingTable, kMissingColumn, kUnencryptedProcedure, kIndexStillThere,
               "select case when object_id(N'pr_s77') is null then 0 else 1 end",
               "select case when exists (select 1 from syscomments where id = object_id(N'pr_p500') and encrypted = 1) "
               "then 1 else 0 end"});
    }

    SchemaVerification verify_in_process(OdbcSession& session) const {
        session.server_name = peer.server_name();
        session.database = "pos";
        session.login_id = "vantrel";
        session.login_password = "qorbimt";
        session.connect();
        EXPECT_EQ(session.sql_code, 0) << session.sql_error_text;
        const VerificationPlan plan = plan_verification(shipped_catalogue(), install_dir.path() / "32k" / "", run_dir.path() / "db.dat", "MSS");
        EXPECT_EQ(plan.checks.size(), expected_schema_checks(shipped_catalogue()).size() + 1300);
        DatabaseVerification verification = verify_database(session, plan.checks);
        session.disconnect();
        return verification.schema;
    }
};

// The requests from the lock query on: what the verification itself sent.
std::size_t requests_from_the_lock(const TdsPeer& peer) {
    const Lines sent = peer.batches();
    const auto lock = std::find(sent.begin(), sent.end(), kVerifyLockQuery);
    return std::size_t(sent.end() - lock);
}

std::vector<std::string> findings(const SchemaVerification& verification) {
    std::vector<std::string> found;
    for (const CheckResult& r : verification.results)
        found.push_back(r.check.expected + " | " + std::to_string(int(r.verdict)) + " | " + r.reason);
    return found;
}

TEST_F(LargeVerifyFixture, ManyChecksPerQueryFindWhatOneCheckPerQueryFinds) {
    const std::size_t checks = expected_schema_checks(shipped_catalogue()).size() + 1300;
    const ProcessResult result = verify();

    EXPECT_EQ(result.exit_status, 8) << result.err;
    const Lines out = lines_of(result.out);
    ASSERT_EQ(out.size(), 7u) << result.out;
    EXPECT_EQ(out.back(), "verify: " + std::to_string(checks) + " checks: " + std::to_string(checks - 6) +
                              " present, 6 missing, 0 not checked");
    EXPECT_LE(sent_after_connecting().size(), 12u) << "the lock and the checks";

    // One check that the server refuses sends its batch again one check per query.
    peer.answer_exact(kAbsentMenuRow, PeerAnswer::fail(208, "Invalid object name 't_sys_menu'."));

    OdbcSession batched("FreeTDS");
    OneColumnSession one_by_one("FreeTDS");
    peer.clear_record();
    const SchemaVerification many = verify_in_process(batched);
    const std::size_t many_requests = requests_from_the_lock(peer);
    peer.clear_record();
    const SchemaVerification single = verify_in_process(one_by_one);

    EXPECT_EQ(findings(many), findings(single));
    EXPECT_EQ(many.results.size(), checks);
    EXPECT_EQ(std::count_if(many.results.begin(), many.results.end(),
                            [](const CheckResult& r) { return r.verdict == CheckVerdict::not_checked; }),
              1);
    EXPECT_LE(many_requests, 12u + kMaxColumns);
    EXPECT_EQ(requests_from_the_lock(peer), 1 + single.results.size());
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

    // b.sql begins by dropping pr_b, which fails as on SQL Server when the
    // database does not hold it yet.
    RunVerifyFixture() { peer.add_object("pos", "pr_b", "create procedure pr_b as select 0"); }

    nlohmann::json report() const { return nlohmann::json::parse(read_bytes(report_file)); }
};

TEST_F(RunVerifyFixture, AFullRunThatLeavesAllInPlaceExitsZeroAndReportsEveryCheck) {
    const ProcessResult result = run({"--verify", "--report", report_file.string()});

    EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
    EXPECT_EQ(lines_of(result.out).back(), closing_line(kChecks, 0, 0));
    // Only what is not there is told in full; what is, is counted.
    const nlohmann::json doc = report();
    EXPECT_EQ(doc["checks"], nlohmann::json::array());
    EXPECT_EQ(doc["counts"]["verify"]["present"], kChecks);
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
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks.back(), (nlohmann::json{{"expected", "encrypted procedure pr_a"},
                                             {"made_by", "db.dat entry pr_a_MS.sql"},
                                             {"verdict", "missing"}}));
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

// A script meant for the server that creates nothing verify can look for (a
// view, a function) is said, counted, reported, and changes no status.
TEST_F(RunVerifyFixture, WhatNoQueryCanCheckIsCountedAndReportedAndChangesNoStatus) {
    install_dir.write("32k/v.sql", "create view v_a as select 1 as x\r\nGO\r\n");

    const ProcessResult result = run({"--verify", "--report", report_file.string()});

    EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
    const Lines out = lines_of(result.out);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(Lines(out.end() - 2, out.end()),
              (Lines{"not checked: the objects of script v.sql; made by " + rebuild_place() +
                         " (script v.sql); it creates no procedure or trigger to check",
                     "verify: " + std::to_string(kChecks + 1) + " checks: " + std::to_string(kChecks) +
                         " present, 0 missing, 1 not checked"}));
    const nlohmann::json checks = report()["checks"];
    ASSERT_EQ(checks.size(), 1u);  // the checks that found their object are only counted
    EXPECT_EQ(checks[0],
              (nlohmann::json{{"expected", "the objects of script v.sql"},
                              {"made_by", rebuild_place() + " (script v.sql)"},
                              {"verdict", "not checked"},
                              {"reason", "it creates no procedure or trigger to check"}}));
}

// A script the run could not name is a file whose objects verify cannot
// know: its line counts in the closing line and stands in the report.
TEST_F(RunVerifyFixture, AScriptThatCouldNotBeNamedCountsAsNotChecked) {
    install_dir.write("32k/x\xF0\x9F\x98\x80.sql", script_of("pr_e"));  // GBK cannot hold the emoji

    const ProcessResult result = run({"--verify", "--report", report_file.string()});

    const Lines out = lines_of(result.out);
    ASSERT_FALSE(out.empty()) << result.err;
    EXPECT_EQ(out.back(), "verify: " + std::to_string(kChecks + 1) + " checks: " + std::to_string(kChecks) +
                              " present, 0 missing, 1 not checked");
    const nlohmann::json checks = report()["checks"];
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks.front()["verdict"], "not checked");
    EXPECT_NE(checks.front()["reason"].get<std::string>().find("has a name that GBK cannot hold"), std::string::npos)
        << checks.front();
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

}  // namespace
