// `dbupgrade summary` as a support desk runs it over the reports of a rollout.

#include "dbupgrade_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

namespace {

using nlohmann::json;
using Lines = std::vector<std::string>;

json report(int exit_status) {
    return {{"tool", "dbupgrade"},  {"version", "2021.6.15"},     {"server", "10.1.0.5,1433"},
            {"database", "门店"},   {"marker_before", "20151227"}, {"marker_after", "20170521"},
            {"messages", json::array()}, {"checks", nullptr},      {"exit_status", exit_status}};
}

struct SummaryFixture : ::testing::Test {
    TempDir reports;

    void write(const std::string& store, const json& doc) const { reports.write(store + ".json", doc.dump()); }

    ProcessResult summary(Lines args) const {
        args.insert(args.begin(), "summary");
        return run_dbupgrade(args);
    }
};

TEST_F(SummaryFixture, OneLinePerStoreSortedByStoreAndTheCounts) {
    json verified = report(8);
    verified["checks"] = {{{"verdict", "present"}}, {{"verdict", "missing"}}, {{"verdict", "not checked"}}};
    verified["messages"] = {{{"title", "提示"}, {"text", "存储过程重建成功\r\n\x1b[31m"}}};
    write("store-b", verified);
    json not_started = report(1);
    not_started["problem"] = "settings file 'x.ini': not found";
    not_started["marker_before"] = nullptr;
    not_started["marker_after"] = nullptr;
    write("store-c", not_started);
    write("store-a", report(0));
    reports.write("notes.txt", "not a report, not a *.json");

    const ProcessResult result = summary({reports.path().string()});

    EXPECT_EQ(result.exit_status, 9) << result.err;
    EXPECT_EQ(lines_of(result.out),
              (Lines{"store-a  10.1.0.5,1433  门店  20151227 → 20170521  0 done  not verified",
                     "store-b  10.1.0.5,1433  门店  20151227 → 20170521  8 database incomplete  1 missing, 1 not "
                     "checked  [提示] 存储过程重建成功\\r\\n\\x1B[31m",
                     "store-c  10.1.0.5,1433  门店  - → -  1 bad usage or settings  not verified  settings file "
                     "'x.ini': not found",
                     "3 家门店：1 家完成，0 家需要重试，2 家需要处理"}));
}

// Retry: a later run may succeed by itself; attention: a person has to act.
TEST_F(SummaryFixture, CountsEachStatusAsDoneRetryOrAttention) {
    const int statuses[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 129, 130, 143, 42};
    for (const int status : statuses) write("store-" + std::to_string(status), report(status));

    const ProcessResult result = summary({reports.path().string()});

    EXPECT_EQ(result.exit_status, 9);
    EXPECT_EQ(lines_of(result.out).back(), "13 家门店：1 家完成，7 家需要重试，5 家需要处理");
}

TEST_F(SummaryFixture, AllDoneExitsZero) {
    write("store-a", report(0));
    write("store-b", report(0));

    const ProcessResult result = summary({reports.path() / "store-a.json", reports.path() / "store-b.json"});

    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(lines_of(result.out).back(), "2 家门店：2 家完成，0 家需要重试，0 家需要处理");
}

// A report that cannot be read must not vanish from the count unnoticed: it
// is named, the others are still shown, and 1 goes before 9.
TEST_F(SummaryFixture, NamesWhatIsNoReportAndStillSummarisesTheRest) {
    write("store-a", report(6));
    reports.write("store-b.json", "{\"tool\": \"dbupgrade\", \"exit_status\":");
    write("store-c", json{{"tool", "other"}, {"exit_status", 0}});
    std::filesystem::create_directory(reports.path() / "old.json");  // a directory is no report

    const ProcessResult result = summary({reports.path().string(), (reports.path() / "store-x.json").string()});

    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(lines_of(result.out), (Lines{"store-a  10.1.0.5,1433  门店  20151227 → 20170521  6 another upgrade "
                                           "holds the lock  not verified",
                                           "1 家门店：0 家完成，1 家需要重试，0 家需要处理"}));
    const std::string dir = reports.path().string();
    EXPECT_EQ(lines_of(result.err), (Lines{"dbupgrade: summary: " + dir + "/store-b.json: is not a dbupgrade report",
                                           "dbupgrade: summary: " + dir + "/store-c.json: is not a dbupgrade report",
                                           "dbupgrade: summary: " + dir + "/store-x.json: not found"}));
}

TEST_F(SummaryFixture, NoReportAtAllIsAnError) {
    const ProcessResult result = summary({reports.path().string()});

    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "dbupgrade: summary: no reports found\n");
}

TEST_F(SummaryFixture, CsvIsUtf8WithAMarkForASpreadsheet) {
    json failed = report(5);
    failed["messages"] = {{{"title", "提示"}, {"text", "=HYPERLINK(\"x\"), 连接断开"}}};
    write("store-b", failed);
    write("store-a", report(0));
    const std::filesystem::path csv = reports.path() / "summary.csv";

    const ProcessResult result = summary({reports.path().string(), "--csv", csv.string()});

    EXPECT_EQ(result.exit_status, 9) << result.err;
    EXPECT_EQ(read_bytes(csv),
              "\xEF\xBB\xBF"
              "store,server,database,marker_before,marker_after,exit_status,meaning,missing,not_checked,reason\r\n"
              "store-a,\"10.1.0.5,1433\",门店,20151227,20170521,0,done,,,\r\n"
              "store-b,\"10.1.0.5,1433\",门店,20151227,20170521,5,stopped by a database failure,,,"
              "\"[提示] =HYPERLINK(\"\"x\"\"), 连接断开\"\r\n");
}

TEST_F(SummaryFixture, CsvStartingLikeAFormulaIsShownNotEvaluated) {
    json failed = report(2);
    failed["problem"] = "=1+2";
    write("store-a", failed);
    const std::filesystem::path csv = reports.path() / "summary.csv";

    summary({reports.path().string(), "--csv", csv.string()});

    EXPECT_NE(read_bytes(csv).find(",'=1+2\r\n"), std::string::npos) << read_bytes(csv);
}

// The CSV replaces a file, never a device, a FIFO, a socket or a directory,
// nor one of the reports it reads; a link is followed and stays a link.
TEST_F(SummaryFixture, CsvTargetThatIsNoPlainFileIsRefusedBeforeAnything) {
    write("store-a", report(0));
    const TempDir targets;
    const std::filesystem::path fifo = targets.path() / "fifo.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path socket_path = targets.path() / "socket.csv";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    for (const std::filesystem::path& target :
         {fifo, socket_path, targets.path(), reports.path() / "store-a.json"}) {
        const ProcessResult result = summary({reports.path().string(), "--csv", target.string()});
        EXPECT_EQ(result.exit_status, 1) << target;
        EXPECT_EQ(result.out, "") << target;
        EXPECT_NE(result.err.find(target.string()), std::string::npos) << result.err;
    }
    ::close(fd);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(json::parse(read_bytes(reports.path() / "store-a.json")), report(0));
}

// Also a link to a file not made yet: the CSV is made where it points.
TEST_F(SummaryFixture, CsvThroughALinkReplacesTheFileItNames) {
    write("store-a", report(0));
    const TempDir targets;
    const std::filesystem::path existing = targets.write("real.csv", "old");
    const std::filesystem::path not_yet = targets.path() / "new.csv";

    for (const std::filesystem::path& file : {existing, not_yet}) {
        const std::filesystem::path link = targets.path() / ("link-to-" + file.filename().string());
        std::filesystem::create_symlink(file.filename(), link);

        const ProcessResult result = summary({reports.path().string(), "--csv", link.string()});

        EXPECT_EQ(result.exit_status, 0) << result.err;
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
        EXPECT_EQ(read_bytes(file).substr(0, 8), "\xEF\xBB\xBFstore") << file;
    }
}

TEST_F(SummaryFixture, NeedsAtLeastOneReportOrDirectory) {
    EXPECT_EQ(summary({}).exit_status, 1);
    EXPECT_EQ(summary({"--csv"}).exit_status, 1);
}

}  // namespace
