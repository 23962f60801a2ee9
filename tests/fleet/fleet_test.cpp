// The rollout playbook in central mode, with the built dbupgrade, against 20
// stores: each a TDS test peer on 127.0.0.1 with its own port and database
// state, or a port where nothing listens; one store that the inventory
// leaves without a server, which leaves no report; and two stores whose name
// or value would lead elsewhere. Ansible's own forks, retries and summary run
// as an administrator's would, with short retry delays.

#include "catalogue_lines.h"
#include "dbupgrade_process.h"
#include "loopback_socket.h"
#include "procpack/package_format.h"
#include "tds_peer.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using Lines = std::vector<std::string>;

const std::string kLastMarker = final_marker();
// A host whose settings cannot be written (no store_server): it never runs.
const std::string kUnconfiguredStore = "store-21";
// A name that would put its files one directory up, and a database value that
// would add a settings line naming another server: both name the bystander.
const std::string kEscapingStore = "../x";
const std::string kLineBreakStore = "store-22";
// The check of a column that the fleet's failing ALTER should have added.
const std::string kSheetItemCheck = "select case when COL_LENGTH('t_im_flow', 'sheet_item') is null then 0 else 1 end";

struct StoreCase {
    std::string name;
    std::function<void(TdsPeer&)> state;  // none: the store's port stays closed
    int exit_status;
    std::string summary_tail;  // the summary line from the markers on
    int logins;                // how many sessions reached the peer
};

void at_marker(TdsPeer& peer, const std::string& marker) { peer.set_marker(marker); }

std::vector<StoreCase> fleet_cases() {
    std::vector<StoreCase> cases;
    const auto add = [&](std::function<void(TdsPeer&)> state, int status, std::string tail, int logins) {
        char name[16];
        std::snprintf(name, sizeof name, "store-%02zu", cases.size() + 1);
        cases.push_back({name, std::move(state), status, std::move(tail), logins});
    };
    // The installed script fixes data and creates nothing verify could check.
    const std::string done = kLastMarker + "  0 done  0 missing, 1 not checked";
    for (int i = 0; i < 5; ++i) add([](TdsPeer&) {}, 0, "00000000 → " + done, 1);
    for (int i = 0; i < 5; ++i) add([](TdsPeer& p) { at_marker(p, "20151227"); }, 0, "20151227 → " + done, 1);
    for (int i = 0; i < 5; ++i) add([](TdsPeer& p) { at_marker(p, kLastMarker); }, 0, kLastMarker + " → " + done, 1);
    // Another computer of the store is upgrading when the first run comes.
    add([](TdsPeer& p) { p.hold_lock_elsewhere("db_upgrade_pos", 1); }, 0, "00000000 → " + done, 2);
    // The server is not up yet at the first attempt.
    add([](TdsPeer& p) { p.refuse_connections(1); }, 0, "00000000 → " + done, 1);
    add(nullptr, 2, "- → -  2 could not connect  not verified  cannot connect to server '", 0);
    // A marker of no known step is reset; the second run replays every step.
    add([](TdsPeer& p) { at_marker(p, "20990101"); }, 0, "00000000 → " + done, 2);
    // A column addition that keeps failing: verify finds the column missing.
    add(
        [](TdsPeer& p) {
            p.answer_prefix("alter table t_im_flow add sheet_item",
                            PeerAnswer::fail(1205, "Transaction was deadlocked on lock resources."));
            p.answer_exact(kSheetItemCheck, PeerAnswer::row("0"));
        },
        8, "00000000 → " + kLastMarker + "  8 database incomplete  1 missing, 1 not checked", 1);
    return cases;
}

std::string procedure_script(const std::string& name) {
    return "drop procedure " + name + "\r\ngo\r\ncreate procedure " + name + "\r\nas\r\nbegin\r\nselect 1\r\nend";
}

// The stores, the release and the control node's directories.
struct Fleet {
    std::vector<StoreCase> cases;
    std::map<std::string, std::unique_ptr<TdsPeer>> peers;
    LoopbackSocket closed_port;  // bound, never listening: every connection is refused
    TdsPeer bystander;           // no store's own server: nothing may reach it
    std::map<std::string, std::optional<std::string>> markers_before;
    TempDir release_dir;
    TempDir retail_dir;
    TempDir control;  // inventory, reports, Ansible's own files

    // With odd stores: the unconfigured one and the two hostile ones.
    explicit Fleet(std::vector<StoreCase> stores = fleet_cases(), bool odd_stores = true) : cases(std::move(stores)) {
        release_dir.write("db.dat", write_package({{"pr_store_MS.sql", procedure_script("pr_store")}}));
        retail_dir.write("32k/a.sql", "print 'a'\r\nGO\r\n");
        std::string inventory = "all:\n  hosts:\n";
        for (const StoreCase& c : cases) {
            std::string server = "127.0.0.1," + closed_port.port();
            if (c.state) {
                auto peer = std::make_unique<TdsPeer>();
                // Every object the checks ask for is there unless a case says otherwise.
                peer->answer_prefix("select case when ", PeerAnswer::row("1"));
                c.state(*peer);
                server = peer->server_name();
                markers_before[c.name] = peer->marker();
                peers[c.name] = std::move(peer);
            }
            inventory += "    " + c.name + ":\n      store_server: \"" + server + "\"\n      store_database: pos\n";
        }
        if (odd_stores) inventory += odd_inventory();
        control.write("stores.yml", inventory);
    }

    std::string odd_inventory() const {
        std::string inventory = "    " + kUnconfiguredStore + ":\n      store_database: pos\n";
        inventory += "    \"" + kEscapingStore + "\":\n      store_server: \"" + bystander.server_name() +
                     "\"\n      store_database: pos\n";
        inventory += "    " + kLineBreakStore + ":\n      store_server: \"127.0.0.1," + closed_port.port() +
                     "\"\n      store_database: \"pos\\nSERVERNAME=" + bystander.server_name() + "\"\n";
        return inventory;
    }

    std::filesystem::path reports() const { return control.path() / "reports"; }

    ProcessResult roll_out(const std::vector<std::string>& options = {}) const {
        const std::string home = (control.path() / "ansible").string();
        const ProcessSetup setup{.directory = control.path(),
                                 .environment = {"ANSIBLE_STDOUT_CALLBACK=json", "ANSIBLE_HOME=" + home,
                                                 "ANSIBLE_LOCAL_TEMP=" + home + "/tmp"},
                                 .output = {}};
        std::vector<std::string> command{"ansible-playbook", "-i", "stores.yml", "-f", "10", PLAYBOOK,  //
                                         "-e", std::string("dbupgrade_bin=") + DBUPGRADE_BIN,          //
                                         "-e", "release_dir=" + release_dir.path().string(),            //
                                         "-e", "retail_dir=" + retail_dir.path().string(),              //
                                         "-e", "reports_dir=" + reports().string(),                     //
                                         "-e", "retries=2", "-e", "retry_delay=1"};
        command.insert(command.end(), options.begin(), options.end());
        return run_process(command, setup, std::chrono::seconds(420));
    }
};

// The one host's result of the task of that name in Ansible's JSON output.
json run_once_result(const json& output, const std::string& task_name) {
    for (const json& task : output["plays"][0]["tasks"])
        if (task["task"]["name"] == task_name && !task["hosts"].empty()) return task["hosts"].begin().value();
    return {};
}

// The message of the play's last task for each store it failed.
std::map<std::string, std::string> failure_messages(const json& output) {
    std::map<std::string, std::string> messages;
    for (const json& task : output["plays"][0]["tasks"])
        if (task["task"]["name"] == "Fail every store that did not end with 0")
            for (const auto& [host, result] : task["hosts"].items())
                if (result.value("failed", false)) messages[host] = result.value("msg", "");
    return messages;
}

// What the play left in the control node's directory, reports and Ansible's
// own files aside.
std::vector<std::string> control_files(const Fleet& fleet) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fleet.control.path())) {
        const std::string name = std::filesystem::relative(entry.path(), fleet.control.path()).string();
        if (name.rfind("ansible", 0) != 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void expect_hostile_stores_refused(const Fleet& fleet, const json& output) {
    const json& stats = output["stats"];
    const std::map<std::string, std::string> messages = failure_messages(output);
    for (const std::string& store : {kEscapingStore, kLineBreakStore}) {
        SCOPED_TRACE(store);
        EXPECT_EQ(stats[store]["failures"], 1);
        EXPECT_EQ(messages.count(store), 1u);
    }
    EXPECT_EQ(messages.at(kEscapingStore).rfind(kEscapingStore + " did not run: its name", 0), 0)
        << messages.at(kEscapingStore);
    EXPECT_EQ(messages.at(kLineBreakStore),
              kLineBreakStore + " did not run: store_server, store_database or store_odbc_driver holds a control character");
    EXPECT_EQ(fleet.bystander.connection_count(), 0);
}

int logins_of(const TdsPeer& peer) {
    int logins = 0;
    for (const PeerRequest& r : peer.requests()) logins += r.kind == PeerRequest::Kind::login;
    return logins;
}

TEST(Fleet, RollsOutToTwentyStoresRetryingWhatARetryMends) {
    const Fleet fleet;
    const ProcessResult result = fleet.roll_out();
    const json output = json::parse(result.out, nullptr, /*allow_exceptions=*/false);
    ASSERT_TRUE(output.is_object()) << result.out << result.err;

    // The closed port and the failing ALTER fail their hosts, and so the play.
    EXPECT_EQ(result.exit_status, 2) << result.err;
    const json& stats = output["stats"];
    EXPECT_EQ(stats[kUnconfiguredStore]["failures"], 1);
    for (const StoreCase& c : fleet.cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stats[c.name]["failures"], c.exit_status == 0 ? 0 : 1);
        const json report = json::parse(read_bytes(fleet.reports() / (c.name + ".json")), nullptr, false);
        EXPECT_EQ(report.value("exit_status", -1), c.exit_status);
        if (!c.state) continue;
        const TdsPeer& peer = *fleet.peers.at(c.name);
        EXPECT_EQ(peer.marker(), kLastMarker);
        EXPECT_EQ(logins_of(peer), c.logins);
    }

    const json summary = run_once_result(output, "Show the summary");
    const Lines lines = summary.value("msg", Lines{});
    ASSERT_EQ(lines.size(), fleet.cases.size() + 5) << summary.dump(2);
    for (std::size_t i = 0; i < fleet.cases.size(); ++i) {
        const StoreCase& c = fleet.cases[i];
        const std::string server = c.state ? fleet.peers.at(c.name)->server_name() : "127.0.0.1," + fleet.closed_port.port();
        const std::string expected = c.name + "  " + server + "  pos  " + c.summary_tail;
        EXPECT_EQ(lines[i].substr(0, expected.size()), expected) << lines[i];
    }
    EXPECT_EQ(lines[fleet.cases.size()], "20 家门店：18 家完成，1 家需要重试，1 家需要处理");
    EXPECT_EQ(lines[fleet.cases.size() + 1], "dbupgrade: summary: 2 of 20 stores are not done (exit 9)");
    // The stores that did not run, by name, however odd the name.
    EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
              (Lines{kUnconfiguredStore + ": no report", kEscapingStore + ": no report", kLineBreakStore + ": no report"}));

    // The play made the missing reports directory, for the control node's
    // eyes only, and wrote nothing outside it.
    EXPECT_EQ(std::filesystem::status(fleet.reports()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0750));
    std::vector<std::string> expected_files{"reports", "stores.yml"};
    for (const StoreCase& c : fleet.cases) expected_files.push_back("reports/" + c.name + ".json");
    std::sort(expected_files.begin(), expected_files.end());
    EXPECT_EQ(control_files(fleet), expected_files);
    expect_hostile_stores_refused(fleet, output);

    // A store that failed says why in dbupgrade's own words.
    const std::map<std::string, std::string> messages = failure_messages(output);
    EXPECT_EQ(messages.at(kUnconfiguredStore),
              kUnconfiguredStore + " did not run: store_server or store_database is not set");
    for (const StoreCase& c : fleet.cases) {
        if (c.exit_status == 0) continue;
        const std::string head = c.name + " ended with status " + std::to_string(c.exit_status) + ": ";
        const std::string& message = messages.at(c.name);
        EXPECT_EQ(message.rfind(head, 0), 0u) << message;
        EXPECT_EQ(message.find("dbupgrade: run: "), head.size()) << message;
        EXPECT_TRUE(message.ends_with(" (exit " + std::to_string(c.exit_status) + ")")) << message;
    }
}

// ansible-playbook --check: every store gets a dry run, which changes no
// database, writes no report and removes none; only the stores that cannot
// be reached (or not checked) fail.
TEST(Fleet, CheckModeDryRunsEveryStoreAndChangesNothing) {
    const Fleet fleet;
    const std::filesystem::path old_report = fleet.control.write("reports/store-01.json", "{\"exit_status\": 0}");
    const ProcessResult result = fleet.roll_out({"--check"});
    const json output = json::parse(result.out, nullptr, /*allow_exceptions=*/false);
    ASSERT_TRUE(output.is_object()) << result.out << result.err;

    EXPECT_EQ(result.exit_status, 2) << result.err;
    for (const StoreCase& c : fleet.cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(output["stats"][c.name]["failures"], c.state ? 0 : 1);
        if (c.state) {
            EXPECT_EQ(fleet.peers.at(c.name)->marker(), fleet.markers_before.at(c.name));
        }
    }
    EXPECT_EQ(read_bytes(old_report), "{\"exit_status\": 0}");
    EXPECT_EQ(control_files(fleet), (std::vector<std::string>{"reports", "reports/store-01.json", "stores.yml"}));
    const std::map<std::string, std::string> messages = failure_messages(output);
    const std::string unreachable =
        std::find_if(fleet.cases.begin(), fleet.cases.end(), [](const StoreCase& c) { return !c.state; })->name;
    EXPECT_EQ(messages.at(unreachable).rfind(unreachable + ": the dry run ended with status 2: ", 0), 0u)
        << messages.at(unreachable);
    expect_hostile_stores_refused(fleet, output);
}

// A run that ends without a report (here its report's place is taken by a
// directory) fails its store, whatever its status: nothing would tell what
// it did.
TEST(Fleet, AStoreWithoutAReportFails) {
    const Fleet fleet({{"store-01", [](TdsPeer&) {}, 0, "", 1}}, /*odd_stores=*/false);
    std::filesystem::create_directories(fleet.reports() / "store-01.json");
    const auto reports_mode = std::filesystem::status(fleet.reports()).permissions();
    const ProcessResult result = fleet.roll_out();
    const json output = json::parse(result.out, nullptr, /*allow_exceptions=*/false);
    ASSERT_TRUE(output.is_object()) << result.out << result.err;

    EXPECT_EQ(result.exit_status, 2) << result.err;
    const std::string message = failure_messages(output)["store-01"];
    EXPECT_EQ(message.rfind("store-01: no report; ended with status ", 0), 0u) << message;
    EXPECT_EQ(run_once_result(output, "Show the summary").value("msg", Lines{}), Lines{"store-01: no report"});
    // A reports directory that exists keeps its mode.
    EXPECT_EQ(std::filesystem::status(fleet.reports()).permissions(), reports_mode);
}

}  // namespace
