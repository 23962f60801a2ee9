#include "cli/command_arguments.h"
#include "cli/commands.h"
#include "cli/console_services.h"
#include "report/store_summary.h"
#include "report/summary_csv.h"
#include "cli/terminal_text.h"
#include "runtime/codepage.h"
#include "runtime/files.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSynopsis =
    "summary REPORT_OR_DIR... [--csv FILE]\n"
    "  one line per report of 'run --report' (a directory: every *.json in it), sorted by store, and the counts;\n"
    "  --csv FILE writes the same as CSV (UTF-8 with a byte-order mark)";

// What the command was given: the report files, and those it could not list.
struct ReportFiles {
    std::vector<fs::path> files;
    bool complete = true;
};

void complain(const std::string& path_text, const std::string& problem) {
    std::cerr << "dbupgrade: summary: " << path_text << ": " << problem << '\n';
}

// A directory's reports are its *.json files; a directory that happens to
// carry the suffix is not one.
void add_directory(const fs::path& directory, const std::string& argument, ReportFiles& found) {
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".json" && !it->is_directory(error)) found.files.push_back(it->path());
    if (!error) return;
    complain(argument_for_terminal(argument), "cannot be listed");
    found.complete = false;
}

ReportFiles report_files(const std::vector<std::string>& arguments) {
    ReportFiles found;
    for (const std::string& argument : arguments) {
        const fs::path path = path_argument(argument);
        if (directory_exists(path)) add_directory(path, argument, found);
        else found.files.push_back(path);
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
    if (s.exit_status != kExitDone && !s.first_message.empty()) line += "  " + s.first_message;
    std::cout << name_for_terminal(to_ansi(line)) << '\n';
}

void print_counts(const std::vector<StoreSummary>& stores) {
    int counts[3] = {0, 0, 0};
    for (const StoreSummary& s : stores) ++counts[int(store_state(s.exit_status))];
    const std::string line = std::to_string(stores.size()) + " 家门店：" + std::to_string(counts[0]) + " 家完成，" +
                             std::to_string(counts[1]) + " 家需要重试，" + std::to_string(counts[2]) + " 家需要处理";
    std::cout << argument_for_terminal(line) << std::endl;
}

std::vector<StoreSummary> read_reports(const std::vector<fs::path>& files, bool& complete) {
    std::vector<StoreSummary> stores;
    for (const fs::path& file : files) {
        StoreSummary summary;
        std::string problem;
        if (read_store_summary(file, summary, problem)) {
            stores.push_back(std::move(summary));
            continue;
        }
        if (const std::string why = file_problem(file); !why.empty()) problem = why;
        complain(path_for_terminal(file), problem);
        complete = false;
    }
    std::stable_sort(stores.begin(), stores.end(),
                     [](const StoreSummary& a, const StoreSummary& b) { return a.store < b.store; });
    return stores;
}

}  // namespace

int summary_command(const Arguments& args) {
    // Any number of reports: all but --csv and its value are positional.
    const auto csv_options = std::count(args.begin(), args.end(), "--csv");
    const std::size_t positional = args.size() - std::min<std::size_t>(args.size(), 2 * std::size_t(csv_options));
    ParsedArguments parsed;
    int exit_status = kExitDone;
    if (!parse_arguments(args, kSynopsis, positional, {"--csv"}, parsed, exit_status)) return exit_status;
    if (parsed.positional.empty()) return usage_error("summary: name at least one report or directory");

    ReportFiles found = report_files(parsed.positional);
    const std::string csv_argument = parsed.option("--csv", {});
    const fs::path csv_file = path_argument(csv_argument);
    if (!csv_argument.empty())
        if (const std::string problem = csv_target_problem(csv_file, found.files); !problem.empty())
            return usage_error("summary: --csv " + argument_for_terminal(csv_argument) + ": " + problem);

    const std::vector<StoreSummary> stores = read_reports(found.files, found.complete);
    if (stores.empty() && found.complete) {
        std::cerr << "dbupgrade: summary: no reports found\n";
        return kExitUsage;
    }
    for (const StoreSummary& s : stores) print_store(s);
    print_counts(stores);
    if (!csv_argument.empty() && !replace_file(csv_file, summary_csv(stores))) {
        complain(argument_for_terminal(csv_argument), "cannot be written");
        return kExitUsage;
    }
    if (!found.complete) return kExitUsage;
    const bool all_done = std::all_of(stores.begin(), stores.end(), [](const StoreSummary& s) { return s.exit_status == 0; });
    return all_done ? kExitDone : kExitNotAllDone;
}
