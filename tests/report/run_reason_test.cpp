// The reason a report gives for its exit status, from what the run recorded,
// and the package's digest.

#include "report/exit_status.h"
#include "report/run_reason.h"
#include "report/sha256.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

using Kind = StatementRecord::Kind;
using Outcome = StatementRecord::Outcome;

// Builds a failed statement record of the given kind in the given phase. lost marks that the
// connection was lost.
FailedStatement failure(Phase phase, Kind kind, const std::string& error, bool lost = false) {
    return {
        phase, {}, {.kind = kind, .text = "x", .outcome = Outcome::failed, .error = error, .connection_lost = lost}};
}

// label names the generated case, and reason is the exact text run_reason must return for report.
struct ReasonCase {
    const char* label;
    RunReport report;
    std::string reason;
};

// Fills in server and database so the connect reason can name them. The report passed in supplies
// the rest.
RunReport with_status(int status, RunReport report = {}) {
    report.exit_status = status;
    report.server = "10.0.0.5,1433";
    report.database = "pos";
    return report;
}

class RunReasonTest : public ::testing::TestWithParam<ReasonCase> {};

// The cases show the order of choice. For kExitProcsFailed a failed entry wins over a failed
// batch, and a batch wins over a message. For kExitDatabaseFailure the lost connection wins over
// an earlier refusal. kExitIncomplete gives the missing count and the first missing check. Status
// 143 is named as SIGTERM, and kExitDone gives an empty reason.
TEST_P(RunReasonTest, NamesWhatDecidedTheStatus) { EXPECT_EQ(run_reason(GetParam().report), GetParam().reason); }

INSTANTIATE_TEST_SUITE_P(
    Statuses, RunReasonTest,
    ::testing::Values(
        ReasonCase{"done", with_status(kExitDone), ""},
        ReasonCase{"settings", with_status(kExitUsage, {.problem = "settings file 'x.ini': not found"}),
                   "settings file 'x.ini': not found"},
        ReasonCase{"connect",
                   with_status(kExitNoConnection, {.failures = {failure(Phase::other, Kind::connect, "Login failed")}}),
                   "cannot connect to server '10.0.0.5,1433', database 'pos': Login "
                   "failed"},
        ReasonCase{"entry",
                   with_status(kExitProcsFailed,
                               {.scripts = {{"a.sql", {{2, "bad batch"}}}},
                                .entries = {{"pr_MS_c.sql", EntryRecord::Outcome::failed, "already there"}}}),
                   "package entry pr_MS_c.sql failed: already there"},
        ReasonCase{"batch", with_status(kExitProcsFailed, {.scripts = {{"a.sql", {{2, "bad batch"}}}}}),
                   "script a.sql batch 2 failed: bad batch"},
        ReasonCase{"package", with_status(kExitProcsFailed, {.messages = {{"提示", "找不到 db.dat"}}}),
                   "procedures not all rebuilt: 找不到 db.dat"},
        ReasonCase{"lost",
                   with_status(kExitDatabaseFailure, {.failures = {failure(Phase::catalogue, Kind::exec, "refused"),
                                                                   failure(Phase::catalogue, Kind::exec,
                                                                           "Communication link failure", true)}}),
                   "the connection was lost: Communication link failure"},
        ReasonCase{"backup",
                   with_status(kExitBackupFailed,
                               {.failures = {failure(Phase::other, Kind::exec, "Cannot open backup device.")}}),
                   "the backup failed: Cannot open backup device."},
        ReasonCase{"missing",
                   with_status(kExitIncomplete,
                               {.counts = {.checks = {.present = 9, .missing = 2}},
                                .checks =
                                    std::vector<CheckRecord>{
                                        {"table t_x", "step 1, statement 3", CheckRecord::Verdict::missing, {}},
                                        {"column t_y.a", "step 1, statement 4", CheckRecord::Verdict::missing, {}}}}),
                   "2 missing, the first: table t_x (made by step 1, statement 3)"},
        ReasonCase{"sigterm", with_status(143), "stopped by SIGTERM"}),
    [](const auto& row) { return std::string(row.param.label); });

// update calls add up, so "a" then "bc" digests the same as "abc".
TEST(Sha256, DigestsKnownTextsAndAFileInPieces) {
    Sha256 empty;
    // A Sha256 fed nothing still gives a digest, that of empty input.
    EXPECT_EQ(empty.hex_digest(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    Sha256 abc;
    abc.update("a");
    abc.update("bc");
    EXPECT_EQ(abc.hex_digest(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    // A million 'a's: more than one read of the file's buffer.
    TempDir dir;
    dir.write("big", std::string(1000000, 'a'));
    const std::optional<FileDigest> digest = digest_file(dir.path() / "big");
    ASSERT_TRUE(digest);
    // digest_file reports the file's byte count along with its digest.
    EXPECT_EQ(digest->size, 1000000u);
    EXPECT_EQ(digest->sha256, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // A missing file gives no digest at all, not the digest of empty input.
    EXPECT_FALSE(digest_file(dir.path() / "missing"));
    // A FIFO is not opened: the open would wait for a writer.
    ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(digest_file(dir.path() / "fifo"));
}

}  // namespace
