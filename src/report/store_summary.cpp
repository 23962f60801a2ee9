#include "report/store_summary.h"

#include "report/exit_status.h"
#include "runtime/files.h"

#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

std::optional<std::string> optional_text(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    return std::nullopt;
}

std::string text_of(const json& report, const char* field) {
    const auto it = report.find(field);
    return it != report.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void count_checks(const json& checks, StoreSummary& summary) {
    if (!checks.is_array()) return;
    int missing = 0;
    for (const json& check : checks) {
        const std::string verdict = check.is_object() ? text_of(check, "verdict") : std::string();
        if (verdict == "missing") ++missing;
        else if (verdict == "not checked") ++summary.not_checked;
    }
    summary.missing = missing;
}

std::string first_message_of(const json& report) {
    if (std::string problem = text_of(report, "problem"); !problem.empty()) return problem;
    const auto messages = report.find("messages");
    if (messages == report.end() || !messages->is_array() || messages->empty() || !messages->front().is_object())
        return {};
    const json& first = messages->front();
    return "[" + text_of(first, "title") + "] " + text_of(first, "text");
}

std::string utf8_of(const std::filesystem::path& name) {
    const std::u8string utf8 = name.u8string();
    return std::string(utf8.begin(), utf8.end());
}

bool is_report(const json& report) {
    if (!report.is_object() || text_of(report, "tool") != "dbupgrade") return false;
    const auto status = report.find("exit_status");
    return status != report.end() && status->is_number_integer();
}

}  // namespace

StoreState store_state(int exit_status) {
    switch (exit_status) {
        case kExitDone: return StoreState::done;
        case kExitNoConnection:
        case kExitInterrupted:
        case kExitDatabaseFailure:
        case kExitLockHeld:
        case 129:  // SIGHUP
        case 130:  // SIGINT
        case 143:  // SIGTERM
            return StoreState::retry;
        default: return StoreState::attention;
    }
}

const char* status_meaning(int exit_status) {
    switch (exit_status) {
        case kExitDone: return "done";
        case kExitUsage: return "bad usage or settings";
        case kExitNoConnection: return "could not connect";
        case kExitInterrupted: return "interrupted, run again";
        case kExitProcsFailed: return "procedures not all rebuilt";
        case kExitDatabaseFailure: return "stopped by a database failure";
        case kExitLockHeld: return "another upgrade holds the lock";
        case kExitBackupFailed: return "backup failed";
        case kExitIncomplete: return "database incomplete";
        case 129:
        case 130:
        case 143: return "stopped by a signal";
        default: return "unknown status";
    }
}

bool read_store_summary(const std::filesystem::path& path, StoreSummary& summary, std::string& problem) {
    std::string bytes;
    if (!read_whole_file(path, bytes)) {
        problem = "cannot be read";
        return false;
    }
    const json report = json::parse(bytes, /*cb=*/nullptr, /*allow_exceptions=*/false);
    if (!is_report(report)) {
        problem = "is not a dbupgrade report";
        return false;
    }
    summary.store = utf8_of(path.extension() == ".json" ? path.stem() : path.filename());
    summary.server = text_of(report, "server");
    summary.database = text_of(report, "database");
    summary.marker_before = optional_text(report.value("marker_before", json()));
    summary.marker_after = optional_text(report.value("marker_after", json()));
    summary.exit_status = report["exit_status"].get<int>();
    count_checks(report.value("checks", json()), summary);
    summary.first_message = first_message_of(report);
    return true;
}
