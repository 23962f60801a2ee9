// The rollout playbook in central mode, with the built dbupgrade, against 20
// stores: each a TDS test peer on 127.0.0.1 with its own port and database
// state, or a port where nothing listens; and one store that the inventory
// leaves without a server, which leaves no report. Ansible's own forks, retries and
// summary run as an administrator's would, with short retry delays.

#include "catalogue_lines.h"
#include "dbupgrade_process.h"
#include "loopback_socket.h"
#include "procpack/package_format.h"
#include "tds_peer.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using Lines = std::vector<std::string>;

const std::string kLastMarker = final_marker();
// A host whose settings cannot be written (no store_server): it never runs.
const std::string kUnconfiguredStore = "store-21";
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
    add(nullptr, 2, "- → -  2 could not connect  not verified  [", 0);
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
    std::vector<StoreCase> cases = fleet_cases();
    std::map<std::string, std::unique_ptr<TdsPeer>> peers;
    LoopbackSocket closed_port;  // bound, never listening: every connection is refused
    TempDir release_dir;
    TempDir retail_dir;
    TempDir control;  // inventory, reports, Ansible's own files

    Fleet() {
        release_dir.write("db.dat", write_package({{"pr_store_MS.sql", procedure_script("pr_store")}}));
        retail_dir.write("32k/a.sql", "print 'a'\r\nGO\r\n");
        std::filesystem::create_directory(control.path() / "reports");
        std::string inventory = "all:\n  hosts:\n";
        for (const StoreCase& c : cases) {
            std::string server = "127.0.0.1," + closed_port.port();
            if (c.state) {
                auto peer = std::make_unique<TdsPeer>();
                // Every object the checks ask for is there unless a case says otherwise.
                peer->answer_prefix("select case when ", PeerAnswer::row("1"));
                c.state(*peer);
                server = peer->server_name();
                peers[c.name] = std::move(peer);
            }
            inventory += "    " + c.name + ":\n      store_server: \"" + server + "\"\n      store_database: pos\n";
        }
        inventory += "    " + kUnconfiguredStore + ":\n      store_database: pos\n";
        control.write("stores.yml", inventory);
    }

    std::filesystem::path reports() const { return control.path() / "reports"; }

    ProcessResult roll_out() const {
        const std::string home = (control.path() / "ansible").string();
        const ProcessSetup setup{.directory = control.path(),
                                 .environment = {"ANSIBLE_STDOUT_CALLBACK=json", "ANSIBLE_HOME=" + home,
                                                 "ANSIBLE_LOCAL_TEMP=" + home + "/tmp"},
                                 .output = {}};
        return run_process({"ansible-playbook", "-i", "stores.yml", "-f", "10", PLAYBOOK,  //
                            "-e", std::string("dbupgrade_bin=") + DBUPGRADE_BIN,          //
                            "-e", "release_dir=" + release_dir.path().string(),            //
                            "-e", "retail_dir=" + retail_dir.path().string(),              //
                            "-e", "reports_dir=" + reports().string(),                     //
                            "-e", "retries=2", "-e", "retry_delay=1"},
                           setup, std::chrono::seconds(420));
    }
};

// The one host's result of the task of that name in Ansible's JSON output.
json run_once_result(const json& output, const std::string& task_name) {
    for (const json& task : output["plays"][0]["tasks"])
        if (task["task"]["name"] == task_name && !task["hosts"].empty()) return task["hosts"].begin().value();
    return {};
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
    ASSERT_EQ(lines.size(), fleet.cases.size() + 3) << summary.dump(2);
    for (std::size_t i = 0; i < fleet.cases.size(); ++i) {
        const StoreCase& c = fleet.cases[i];
        const std::string server = c.state ? fleet.peers.at(c.name)->server_name() : "127.0.0.1," + fleet.closed_port.port();
        const std::string expected = c.name + "  " + server + "  pos  " + c.summary_tail;
        EXPECT_EQ(lines[i].substr(0, expected.size()), expected) << lines[i];
    }
    EXPECT_EQ(lines[fleet.cases.size()], "20 家门店：18 家完成，1 家需要重试，1 家需要处理");
    EXPECT_EQ(lines[fleet.cases.size() + 1], "dbupgrade: summary: 2 of 20 stores are not done (exit 9)");
    EXPECT_EQ(lines.back(), kUnconfiguredStore + ": no report");
}

}  // namespace
