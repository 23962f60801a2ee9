/*
 * Turns a RunReport into the indented JSON text of the run report and writes it to a file.
 * report_json builds one ordered object field by field. It turns each record list into an array
 * through array_of and a converter for that record, and each enum into its report text through the
 * name functions. Each converter decides whether an empty optional field is left out or written as
 * null. The final dump replaces invalid UTF-8 rather than throwing, so a stray byte cannot stop
 * the report.
 */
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
    // Reached only by a value outside the listed enumerators; the field then holds an empty text.
    return "";
}

const char* outcome_name(StatementRecord::Outcome outcome) {
    switch (outcome) {
        case StatementRecord::Outcome::ok: return "ok";
        case StatementRecord::Outcome::failed: return "failed";
        case StatementRecord::Outcome::no_row: return "no row";
        case StatementRecord::Outcome::not_sent: return "not sent";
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

// A marker that was never read becomes null, so its key is always present, unlike the keys
// statement_json leaves out.
json optional_text(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

// Keys appear only when they carry something: text when non-empty, row when the query answered,
// error only for a failed statement, connection_lost only when true. A successful commit therefore
// gives just {"kind": "commit", "outcome": "ok"}.
json statement_json(const StatementRecord& s) {
    json out{{"kind", kind_name(s.kind)}, {"outcome", outcome_name(s.outcome)}};
    if (!s.text.empty()) out["text"] = s.text;
    if (s.row) out["row"] = *s.row;
    if (s.outcome == StatementRecord::Outcome::failed) out["error"] = s.error;
    if (s.connection_lost) out["connection_lost"] = true;
    return out;
}

json script_json(const ScriptRecord& script) {
    json batches = json::array();
    for (const FailedBatch& failed : script.failed_batches)
        batches.push_back({{"batch", failed.batch ? json(*failed.batch) : json(nullptr)}, {"error", failed.error}});
    return {{"name", script.name}, {"failed_batches", batches}};
}

json entry_json(const EntryRecord& entry) {
    json out{{"name", entry.name}, {"outcome", outcome_name(entry.outcome)}};
    if (entry.outcome == EntryRecord::Outcome::failed) out["error"] = entry.error;
    return out;
}

// Record is deduced from the vector and the converter alike, so the two must agree; an empty
// vector still yields [] rather than null.
template <typename Record>
json array_of(const std::vector<Record>& records, json (*to_json)(const Record&)) {
    json out = json::array();
    for (const Record& record : records) out.push_back(to_json(record));
    return out;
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
    // Only an unanswered check carries its reason; present and missing verdicts have none.
    if (check.verdict == CheckRecord::Verdict::not_checked) out["reason"] = check.reason;
    return out;
}

json message_json(const MessageRecord& message) { return {{"title", message.title}, {"text", message.text}}; }

}  // namespace

// Keys come out in the order written here because ordered_json keeps insertion order. checks is
// null rather than [] when the run did not verify, so a reader can tell no verification from a
// verification with no checks.
std::string report_json(const RunReport& report) {
    json out{
        {"tool", "dbupgrade"},
        {"version", report.tool_version},
        {"server", report.server},
        {"database", report.database},
        {"dry_run", report.dry_run},
        {"started", report.started},
        {"ended", report.ended},
        {"marker_before", optional_text(report.marker_before)},
        {"marker_after", optional_text(report.marker_after)},
        {"statements", array_of(report.statements, statement_json)},
        {"scripts", array_of(report.scripts, script_json)},
        {"entries", array_of(report.entries, entry_json)},
        {"messages", array_of(report.messages, message_json)},
        {"checks", report.checks ? array_of(*report.checks, check_json) : json(nullptr)},
        {"exit_status", report.exit_status},
    };
    if (!report.problem.empty()) out["problem"] = report.problem;
    // Every text arrives converted to UTF-8 already; replacing is the last
    // guard, so that the report is written whatever slipped through.
    return out.dump(2, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace) + "\n";
}

// Returns what replace_file reports; the whole text is built in memory before the file is touched.
bool write_report(const std::filesystem::path& path, const RunReport& report) {
    return replace_file(path, report_json(report));
}
