#include "report/report_writer.h"

#include "runtime/files.h"

#include <nlohmann/json.hpp>

// Fields in the order the README lists them, not sorted.
using json = nlohmann::ordered_json;

namespace {

const char* kind_name(StatementRecord::Kind kind) {
    switch (kind) {
        case StatementRecord::Kind::connect: return "connect";
        case StatementRecord::Kind::exec: return "exec";
        case StatementRecord::Kind::query: return "query";
        case StatementRecord::Kind::commit: return "commit";
        case StatementRecord::Kind::rollback: return "rollback";
        case StatementRecord::Kind::autocommit_on: return "autocommit on";
        case StatementRecord::Kind::autocommit_off: return "autocommit off";
    }
    return "";
}

const char* outcome_name(EntryRecord::Outcome outcome) {
    switch (outcome) {
        case EntryRecord::Outcome::installed: return "installed";
        case EntryRecord::Outcome::rejected: return "rejected";
        case EntryRecord::Outcome::failed: return "failed";
        case EntryRecord::Outcome::not_sent: return "not sent";
    }
    return "";
}

json optional_text(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

const char* phase_name(Phase phase) {
    switch (phase) {
        case Phase::catalogue: return "catalogue";
        case Phase::scripts: return "scripts";
        case Phase::entries: return "entries";
        case Phase::verify: return "verify";
        case Phase::other: return "other";
    }
    return "";
}

json place_json(const FailedStatement& failed) {
    const StatementPlace& p = failed.place;
    switch (failed.phase) {
        case Phase::catalogue: return {{"step", p.step}, {"statement", p.statement}};
        case Phase::scripts: return {{"script", p.script}, {"batch", p.batch}};
        case Phase::entries: return {{"entry", p.entry}, {"part", p.part}};
        default: return json::object();
    }
}

json failure_json(const FailedStatement& failed) {
    const StatementRecord& s = failed.statement;
    json out{{"phase", phase_name(failed.phase)}, {"place", place_json(failed)}, {"kind", kind_name(s.kind)}};
    if (!s.text.empty()) out["text"] = s.text;
    out["error"] = s.error;
    out["connection_lost"] = s.connection_lost;
    return out;
}

json outcome_counts_json(const OutcomeCounts& c) {
    return {{"ok", c.ok}, {"failed", c.failed}, {"no_row", c.no_row}, {"not_sent", c.not_sent}};
}

json step_counts_json(const StepCounts& step) {
    json out = outcome_counts_json(step.statements);
    out["step"] = step.step;
    return out;
}

json package_json(const std::optional<PackageRecord>& package) {
    if (!package) return nullptr;
    return {{"path", package->path},
            {"size", package->size},
            {"sha256", package->sha256},
            {"entries_for_server", package->entries_for_server}};
}

json script_json(const ScriptRecord& script) {
    json batches = json::array();
    for (const FailedBatch& failed : script.failed_batches)
        batches.push_back({{"batch", failed.batch ? json(*failed.batch) : json(nullptr)}, {"error", failed.error}});
    return {{"name", script.name}, {"failed_batches", batches}};
}

json entry_json(const EntryRecord& entry) {
    return {{"name", entry.name}, {"outcome", outcome_name(entry.outcome)}, {"error", entry.error}};
}

template <typename Record>
json array_of(const std::vector<Record>& records, json (*to_json)(const Record&)) {
    json out = json::array();
    for (const Record& record : records) out.push_back(to_json(record));
    return out;
}

// The entries meant for the server that the installer did not come to,
// as it stops at the first entry that fails.
int entries_not_reached(const RunReport& report) {
    if (!report.package) return 0;
    const EntryCounts& e = report.counts.entries;
    return report.package->entries_for_server - (e.installed + e.rejected + e.failed + e.not_sent);
}

json counts_json(const RunReport& report) {
    const RunCounts& c = report.counts;
    const EntryCounts& e = c.entries;
    const CheckCounts& k = c.checks;
    return {{"catalogue", array_of(c.catalogue, step_counts_json)},
            {"scripts", {{"run", c.scripts}, {"statements", outcome_counts_json(c.script_statements)}}},
            {"entries",
             {{"installed", e.installed},
              {"rejected", e.rejected},
              {"failed", e.failed},
              {"not_sent", e.not_sent},
              {"not_reached", entries_not_reached(report)},
              {"drops_refused", e.drops_refused},
              {"statements", outcome_counts_json(c.entry_statements)}}},
            {"verify",
             {{"present", k.present},
              {"missing", k.missing},
              {"not_checked", k.not_checked},
              {"queries", outcome_counts_json(c.verify_queries)}}},
            {"other", outcome_counts_json(c.other)}};
}

const char* verdict_name(CheckRecord::Verdict verdict) {
    switch (verdict) {
        case CheckRecord::Verdict::present: return "present";
        case CheckRecord::Verdict::missing: return "missing";
        case CheckRecord::Verdict::not_checked: return "not checked";
    }
    return "";
}

json check_json(const CheckRecord& check) {
    json out{{"expected", check.expected}, {"made_by", check.made_by}, {"verdict", verdict_name(check.verdict)}};
    if (check.verdict == CheckRecord::Verdict::not_checked) out["reason"] = check.reason;
    return out;
}

json message_json(const MessageRecord& message) { return {{"title", message.title}, {"text", message.text}}; }

}  // namespace

std::string report_json(const RunReport& report) {
    json out{
        {"tool", "dbupgrade"},
        {"format", 2},
        {"version", report.tool_version},
        {"server", report.server},
        {"database", report.database},
        {"dry_run", report.dry_run},
        {"started", report.started},
        {"ended", report.ended},
        {"marker_before", optional_text(report.marker_before)},
        {"marker_after", optional_text(report.marker_after)},
        {"package", package_json(report.package)},
        {"counts", counts_json(report)},
        {"failures", array_of(report.failures, failure_json)},
        {"scripts", array_of(report.scripts, script_json)},
        {"entries", array_of(report.entries, entry_json)},
        {"messages", array_of(report.messages, message_json)},
        {"checks", report.checks ? array_of(*report.checks, check_json) : json(nullptr)},
        {"reason", report.reason},
        {"exit_status", report.exit_status},
    };
    if (!report.problem.empty()) out["problem"] = report.problem;
    // Every text arrives converted to UTF-8 already; replacing is the last
    // guard, so that the report is written whatever slipped through.
    return out.dump(2, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace) + "\n";
}

bool write_report(const std::filesystem::path& path, const RunReport& report, std::string* error_text) {
    return replace_file(path, report_json(report), error_text);
}
