// tds_peer: the TDS test peer as a process, standing in for SQL Server on
// 127.0.0.1 so that the window and `dbupgrade run` can be tried on a machine
// without one. Prints the SERVERNAME to use ("127.0.0.1,<port>") as its first
// line, then serves until SIGINT or SIGTERM.

#include "tds_peer.h"
#include "upgrade/step_catalogue.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Options {
    std::optional<std::string> marker;
    std::string record_file;
    tds::Version version = tds::Version::v7_4;
    bool refuse_login = false;
    bool objects_present = false;
    std::vector<std::string> fail_prefixes;
};

int usage(const std::string& problem) {
    std::cerr << "tds_peer: " << problem << "\n"
              << "usage: tds_peer [--port 0] [--marker VALUE] [--record FILE|-] [--tds 7.1|7.2|7.3|7.4] "
                 "[--final-marker] [--refuse-login] [--objects-present] [--fail-prefix TEXT]...\n"
              << "  --port     only 0 (a free port, printed as the first line) is supported\n"
              << "  --marker   the version-marker row's value; without it the row does not exist\n"
              << "  --final-marker  the row holds the last upgrade step's key, as after a completed upgrade\n"
              << "  --record   append one line per request to FILE ('-': standard output)\n"
              << "  --objects-present  every check of dbupgrade verify finds its object\n"
              << "  --fail-prefix  a batch that begins with TEXT fails, as the server refuses a statement\n";
    return 1;
}

bool parse(int argc, char** argv, Options& options, std::string& problem) {
    const std::map<std::string, tds::Version> versions{
        {"7.1", tds::Version::v7_1}, {"7.2", tds::Version::v7_2}, {"7.3", tds::Version::v7_3}, {"7.4", tds::Version::v7_4}};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--refuse-login") {
            options.refuse_login = true;
        } else if (arg == "--objects-present") {
            options.objects_present = true;
        } else if (arg == "--final-marker") {
            options.marker = std::string(shipped_catalogue().final_marker());
        } else if (!has_value) {
            problem = "missing or unknown argument: " + arg;
            return false;
        } else if (arg == "--port") {
            if (std::string(argv[++i]) != "0") return problem = "the peer always picks a free port: use --port 0", false;
        } else if (arg == "--marker") {
            options.marker = argv[++i];
        } else if (arg == "--fail-prefix") {
            options.fail_prefixes.emplace_back(argv[++i]);
        } else if (arg == "--record") {
            options.record_file = argv[++i];
        } else if (arg == "--tds" && versions.count(argv[i + 1])) {
            options.version = versions.at(argv[++i]);
        } else {
            problem = "unknown argument: " + arg;
            return false;
        }
    }
    return true;
}

// A request per line: line ends inside statements are shown escaped.
std::string one_line(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string problem;
    if (!parse(argc, argv, options, problem)) return usage(problem);

    // Block the stop signals before the peer's threads start, so that they
    // inherit the mask and only sigwait() below receives them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    std::ofstream file;
    std::ostream* record = nullptr;
    if (options.record_file == "-") {
        record = &std::cout;
    } else if (!options.record_file.empty()) {
        file.open(options.record_file, std::ios::app);
        if (!file) return usage("cannot open " + options.record_file);
        record = &file;
    }

    TdsPeer peer;
    peer.set_marker(options.marker);
    peer.speak(options.version);
    if (options.refuse_login) peer.refuse_login(18456, "Login failed for user 'vantrel'.");
    // Each check is a query of this shape, or a column of one, that reads 1 when its object is there.
    if (options.objects_present) peer.answer_prefix("select case when ", PeerAnswer::row("1"));
    for (const std::string& prefix : options.fail_prefixes)
        peer.answer_prefix(prefix, PeerAnswer::fail(50000, "refused by tds_peer --fail-prefix"));
    if (record) peer.on_record([record](const std::string& line) { *record << one_line(line) << std::endl; });

    std::cout << peer.server_name() << std::endl;
    int received = 0;
    sigwait(&stop_signals, &received);
    return 0;
}
