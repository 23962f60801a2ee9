#include "cli/command_arguments.h"
#include "cli/commands.h"
#include "cli/console_services.h"
#include "cli/terminal_text.h"
#include "report/iso_instant.h"
#include "report/store_summary.h"
#include "report/store_summary_reader.h"
#include "report/summary_csv.h"
#include "runtime/codepage.h"
#include "runtime/files.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSynopsis =
    "summary REPORT_OR_DIR... [--csv FILE] [--since TIME]\n"
    "  one line per report of 'run --report' (a directory: every *.json in it), sorted by store, and the counts;\n"
    "  --csv FILE writes the same as CSV (UTF-8 with a byte-order mark);\n"
    "  --since TIME (ISO 8601 with Z or an offset, e.g. 2026-12-13T06:00:00Z): a report started before TIME\n"
    "  is no report of this rollout";

// What the command was given: the report files, each once, and whether every
// argument could be listed.
struct ReportFiles {
    std::vector<fs::path> files;
    std::set<FileIdentity> identities;
    bool complete = true;
};

// A report read, with the file it came from.
struct ReadReport {
    fs::path file;
    StoreSummary summary;
};

// Names on standard error are escaped as the store names on standard output
// are: a file name holding a line break would otherwise forge a line, an
// escape sequence hide one.
void complain(const fs::path& path, const std::string& problem) {
    std::cerr << "dbupgrade: summary: " << name_for_terminal(path_text(path)) << ": " << problem << '\n';
}

// One file is read and counted once, however often it is reached: named
// twice, directly and through its directory, through a link.
void add_file(const fs::path& file, ReportFiles& found) {
    if (const std::optional<FileIdentity> identity = file_identity(file))
        if (!found.identities.insert(*identity).second) return;
    found.files.push_back(file);
}

// A directory's reports are its *.json files, taken in the order of their
// names so that what is said about them comes in an order a reader can
// follow; a directory that happens to carry the suffix is not one.
void add_directory(const fs::path& directory, ReportFiles& found) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".json" && !it->is_directory(error)) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) add_file(file, found);
    if (!error) return;
    complain(directory, "cannot be listed");
    found.complete = false;
}

ReportFiles report_files(const std::vector<std::string>& arguments) {
    ReportFiles found;
    for (const std::string& argument : arguments) {
        const fs::path path = path_argument(argument);
        if (directory_exists(path)) add_directory(path, found);
        else add_file(path, found);
    }
    return found;
}

// The CSV goes where the summary's reader asked, but never over something
// that is not a file's content (a device, a FIFO, a directory) nor over one
// of the reports it summarises.
std::string csv_target_problem(const fs::path& target, const std::vector<fs::path>& reports) {
    if (std::string problem = output_file_problem(target); !problem.empty()) return problem;
    for (const fs::path& report : reports)
        if (is_same_file(target, report)) return "is one of the reports summarised";
    return {};
}

// The start of the rollout that `--since` names; none without the option.
struct Rollout {
    std::optional<std::int64_t> since;
    std::string since_text;
};

// Why a report is none of this rollout: the playbook no longer removes a
// store's old report, so one from an earlier rollout must not pass for a run
// of this one. Seconds are compared whole: a report's start is written
// without a fraction.
std::string rollout_problem(const StoreSummary& s, const Rollout& rollout) {
    if (!rollout.since) return {};
    const std::optional<std::int64_t> started = iso8601_seconds(s.started);
    if (!started) return "no report of this rollout: its start time is missing or cannot be read";
    if (*started >= *rollout.since) return {};
    return "no report of this rollout: started " + s.started + ", before " + rollout.since_text;
}

// Two reports of one store would count it twice and show one of them as the
// store's state: each is named, neither is counted.
void drop_second_reports(std::vector<ReadReport>& reports, bool& complete) {
    const auto by_store = [](const ReadReport& a, const ReadReport& b) { return a.summary.store < b.summary.store; };
    std::stable_sort(reports.begin(), reports.end(), by_store);
    std::vector<ReadReport> single;
    for (auto first = reports.begin(); first != reports.end();) {
        const auto last = std::upper_bound(first, reports.end(), *first, by_store);
        if (last - first == 1) single.push_back(std::move(*first));
        for (auto it = first; last - first > 1 && it != last; ++it) {
            complain(it->file, "one of " + std::to_string(last - first) + " reports of store " +
                                   name_for_terminal(to_ansi(it->summary.store)) + ", none counted");
            complete = false;
        }
        first = last;
    }
    reports = std::move(single);
}

std::string markers(const StoreSummary& s) {
    return s.marker_before.value_or("-") + " → " + s.marker_after.value_or("-");
}

std::string checks(const StoreSummary& s) {
    if (!s.missing) return "not verified";
    return std::to_string(*s.missing) + " missing, " + std::to_string(s.not_checked) + " not checked";
}

// One store per line: texts from the report are escaped as names are, so
// that a server text cannot forge a line or drive the terminal.
void print_store(const StoreSummary& s) {
    std::string line = s.store + "  " + s.server + "  " + s.database + "  " + markers(s) + "  " +
                       std::to_string(s.exit_status) + " " + status_meaning(s.exit_status) + "  " + checks(s);
    if (s.exit_status != kExitDone && !s.reason.empty()) line += "  " + s.reason;
    std::cout << name_for_terminal(to_ansi(line)) << '\n';
}

void print_counts(const std::vector<StoreSummary>& stores) {
    int counts[3] = {0, 0, 0};
    for (const StoreSummary& s : stores) ++counts[int(store_state(s.exit_status))];
    const std::string line = std::to_string(stores.size()) + " 家门店：" + std::to_string(counts[0]) + " 家完成，" +
                             std::to_string(counts[1]) + " 家需要重试，" + std::to_string(counts[2]) + " 家需要处理";
    std::cout << argument_for_terminal(line) << std::endl;
}

std::vector<StoreSummary> read_reports(const std::vector<fs::path>& files, const Rollout& rollout, bool& complete) {
    std::vector<ReadReport> reports;
    for (const fs::path& file : files) {
        ReadReport report{file, {}};
        std::string problem;
        if (!read_store_summary(file, report.summary, problem)) {
            if (const std::string why = file_problem(file); !why.empty()) problem = why;
        } else {
            problem = rollout_problem(report.summary, rollout);
        }
        if (problem.empty()) {
            reports.push_back(std::move(report));
            continue;
        }
        complain(file, problem);
        complete = false;
    }
    drop_second_reports(reports, complete);
    std::vector<StoreSummary> stores;
    for (ReadReport& report : reports) stores.push_back(std::move(report.summary));
    return stores;
}

// The rollout's start from `--since`; false, having said why, when it names no instant.
bool since_option(const ParsedArguments& parsed, Rollout& rollout) {
    const auto given = parsed.options.find("--since");
    if (given == parsed.options.end()) return true;
    rollout.since_text = given->second;
    rollout.since = iso8601_seconds(given->second);
    if (rollout.since) return true;
    usage_error("summary: --since " + name_for_terminal(to_ansi(given->second)) +
                ": not an ISO 8601 time with Z or an offset, such as 2026-12-13T06:00:00Z");
    return false;
}

}  // namespace

int summary_command(const Arguments& args) {
    // Any number of reports: all but the options and their values are positional.
    const auto options = std::count_if(args.begin(), args.end(), [](const std::string& a) {
        return a == "--csv" || a == "--since";
    });
    const std::size_t positional = args.size() - std::min<std::size_t>(args.size(), 2 * std::size_t(options));
    ParsedArguments parsed;
    int exit_status = kExitDone;
    if (!parse_arguments(args, kSynopsis, positional, {"--csv", "--since"}, parsed, exit_status)) return exit_status;
    if (parsed.positional.empty()) return usage_error("summary: name at least one report or directory");
    Rollout rollout;
    if (!since_option(parsed, rollout)) return kExitUsage;

    ReportFiles found = report_files(parsed.positional);
    const std::string csv_argument = parsed.option("--csv", {});
    const fs::path csv_file = path_argument(csv_argument);
    if (!csv_argument.empty())
        if (const std::string problem = csv_target_problem(csv_file, found.files); !problem.empty())
            return usage_error("summary: --csv " + name_for_terminal(path_text(csv_file)) + ": " + problem);

    const std::vector<StoreSummary> stores = read_reports(found.files, rollout, found.complete);
    if (stores.empty() && found.complete) {
        std::cerr << "dbupgrade: summary: no reports found\n";
        return kExitUsage;
    }
    for (const StoreSummary& s : stores) print_store(s);
    print_counts(stores);
    if (!csv_argument.empty() && !replace_file(csv_file, summary_csv(stores))) {
        complain(csv_file, "cannot be written");
        return kExitUsage;
    }
    if (!found.complete) return kExitUsage;
    const bool all_done = std::all_of(stores.begin(), stores.end(), [](const StoreSummary& s) { return s.exit_status == 0; });
    return all_done ? kExitDone : kExitNotAllDone;
}
