#include "report/report_recorder.h"

#include "procpack/create_text.h"
#include "procpack/mapped_file.h"
#include "procpack/package_format.h"
#include "procpack/procpack_texts.h"
#include "procpack/server_kind.h"
#include "report/sha256.h"
#include "runtime/app_texts.h"
#include "runtime/codepage.h"
#include "runtime/list_box.h"
#include "runtime/session.h"
#include "upgrade/step_catalogue.h"
#include "upgrade/verify_schema.h"
#include "upgrade/version_marker.h"

#include <utility>

namespace {

using Kind = StatementRecord::Kind;
using Outcome = StatementRecord::Outcome;

bool starts_with(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

// The names of the entries of the package that are meant for servers of kind
// `dbms`, in package order; none when it cannot be read or split, as the
// installer then runs no entry.
std::vector<std::string> entries_meant_for(const std::filesystem::path& package_path, const std::string& dbms) {
    MappedFile package;
    if (!package.open(package_path)) return {};
    const PackageSplit split = split_package(package.bytes());
    std::vector<std::string> names;
    if (split.damaged) return names;
    for (const EntryView& entry : split.entries)
        if (entry_meant_for(dbms, entry.name)) names.emplace_back(entry.name);
    return names;
}

// Why the preparation refused the entry `ansi_name`, read again from the
// package: refusals are few, and keeping every entry's text for them would
// cost the size of the package.
std::string rejection_reason(const std::filesystem::path& package_path, const std::string& ansi_name) {
    MappedFile package;
    if (!package.open(package_path)) return {};
    for (const EntryView& entry : split_package(package.bytes()).entries) {
        if (entry.name != ansi_name) continue;
        std::string create = reverse_bytes(entry.reversed_body);
        std::string drop;
        return describe(prepare_create_text(create, drop));
    }
    return {};
}

std::string utf8_of(const std::filesystem::path& path) {
    const std::u8string utf8 = std::filesystem::absolute(path).u8string();
    return std::string(utf8.begin(), utf8.end());
}

OutcomeCounts& counts_of(RunCounts& counts, Phase phase) {
    switch (phase) {
        case Phase::catalogue: return counts.catalogue.back().statements;
        case Phase::scripts: return counts.script_statements;
        case Phase::entries: return counts.entry_statements;
        case Phase::verify: return counts.verify_queries;
        case Phase::other: return counts.other;
    }
    return counts.other;
}

void count(OutcomeCounts& counts, Outcome outcome) {
    switch (outcome) {
        case Outcome::ok: ++counts.ok; break;
        case Outcome::failed: ++counts.failed; break;
        case Outcome::no_row: ++counts.no_row; break;
        case Outcome::not_sent: ++counts.not_sent; break;
    }
}

void count(EntryCounts& counts, EntryRecord::Outcome outcome) {
    switch (outcome) {
        case EntryRecord::Outcome::installed: ++counts.installed; break;
        case EntryRecord::Outcome::rejected: ++counts.rejected; break;
        case EntryRecord::Outcome::failed: ++counts.failed; break;
        case EntryRecord::Outcome::not_sent: ++counts.not_sent; break;
    }
}

void count(CheckCounts& counts, CheckRecord::Verdict verdict) {
    switch (verdict) {
        case CheckRecord::Verdict::present: ++counts.present; break;
        case CheckRecord::Verdict::missing: ++counts.missing; break;
        case CheckRecord::Verdict::not_checked: ++counts.not_checked; break;
    }
}

}  // namespace

ReportRecorder::ReportRecorder(RunReport& report, std::filesystem::path package_path, const StepCatalogue& catalogue)
    : report_(report), package_path_(std::move(package_path)), catalogue_(catalogue) {}

void ReportRecorder::keep(const Located& at, StatementRecord record) {
    previous_kind_ = record.kind;
    if (at.phase == Phase::entries && at.place.part == "drop" && record.outcome == Outcome::failed &&
        !record.connection_lost) {
        ++report_.counts.entries.drops_refused;
        return;
    }
    count(counts_of(report_.counts, at.phase), record.outcome);
    if (record.outcome == Outcome::failed) report_.failures.push_back({at.phase, at.place, std::move(record)});
}

StatementRecord ReportRecorder::record_of(Kind kind, const std::string& text, const Session& after, bool sent) const {
    StatementRecord record{.kind = kind};
    if (!sent) {
        record.outcome = Outcome::not_sent;
    } else if (after.sql_code == 0) {
        record.outcome = Outcome::ok;
    } else if (after.sql_code == 100 && kind == Kind::query) {
        record.outcome = Outcome::no_row;
    } else {
        // Only a failure's text is kept: the others are the release's own.
        record.outcome = Outcome::failed;
        record.text = from_ansi(text);
        record.error = from_ansi(after.sql_error_text);
        record.connection_lost = after.connection_lost;
    }
    return record;
}

// The catalogue statement that `ansi_text` is, searched from the one the
// steps send next, so that a statement sent twice is placed where it stands.
bool ReportRecorder::catalogue_statement(const std::string& ansi_text, StatementPlace& place) {
    if (!catalogue_next_) return false;
    const std::vector<CatalogueEntry>& entries = catalogue_.entries();
    for (std::size_t i = *catalogue_next_; i < entries.size(); ++i) {
        if (entries[i].kind != EntryKind::statement || entries[i].text != ansi_text) continue;
        catalogue_next_ = i + 1;
        int number = 0;
        for (std::size_t j = i + 1; j-- > 0 && entries[j].step == entries[i].step;)
            if (entries[j].kind == EntryKind::statement) ++number;
        place.step = from_ansi(entries[i].step);
        place.statement = number;
        return true;
    }
    return false;
}

ReportRecorder::Located ReportRecorder::locate_exec(const std::string& ansi_text) {
    Located at;
    if (install_.running) {
        at.phase = Phase::entries;
        if (install_.next < install_.entries.size()) at.place.entry = from_ansi(install_.entries[install_.next]);
        at.place.part = install_.drop_sent ? "create" : "drop";
    } else if (scripts_.running) {
        at.phase = Phase::scripts;
        at.place.script = from_ansi(scripts_.names[scripts_.next]);
        at.place.batch = scripts_.batches_sent + 1;
    } else if (verifying_) {
        at.phase = Phase::verify;
    } else if (catalogue_statement(ansi_text, at.place)) {
        at.phase = Phase::catalogue;
        if (report_.counts.catalogue.empty() || report_.counts.catalogue.back().step != at.place.step)
            report_.counts.catalogue.push_back({at.place.step, {}});
    }
    return at;
}

// A commit or rollback right after a statement ends that statement's work
// and stands at its place.
ReportRecorder::Located ReportRecorder::locate(const StatementRecord& record, const std::string& ansi_text) {
    switch (record.kind) {
        case Kind::exec: return last_exec_ = locate_exec(ansi_text);
        case Kind::commit:
        case Kind::rollback:
            if (previous_kind_ != Kind::exec || last_exec_.phase == Phase::catalogue) return {};
            {
                Located at = last_exec_;
                if (at.phase == Phase::entries) at.place.part = record.kind == Kind::commit ? "commit" : "rollback";
                return at;
            }
        case Kind::query: return {verifying_ ? Phase::verify : Phase::other, {}};
        default: return {};
    }
}

void ReportRecorder::connected(const Session& sqlca) {
    report_.server = from_ansi(sqlca.server_name);
    report_.database = from_ansi(sqlca.database);
    keep({}, record_of(Kind::connect, {}, sqlca, /*sent=*/true));
}

void ReportRecorder::statement(Kind kind, const std::string& text, const Session& after, bool sent) {
    StatementRecord record = record_of(kind, text, after, sent);
    const Located at = locate(record, text);
    if (kind == Kind::exec)
        exec_seen(record, after);
    else if (kind == Kind::autocommit_on && !install_.running)
        start_install(after);
    else if (kind == Kind::commit && previous_kind_ == Kind::autocommit_off)
        install_.running = false;
    else if (kind == Kind::commit && previous_kind_ == Kind::exec)
        entry_commit_seen(record);
    keep(at, std::move(record));
}

void ReportRecorder::query(const std::string& text, const std::optional<std::string>& row, const Session& after,
                           bool sent) {
    StatementRecord record = record_of(Kind::query, text, after, sent);
    // marker_after is the run's own closing read, which it fills in itself.
    if (sent && row && text == kMarkerQuery && !report_.marker_before) {
        report_.marker_before = from_ansi(*row);
        catalogue_next_ = catalogue_.entry_of(*row);
    }
    keep(locate(record, text), std::move(record));
}

void ReportRecorder::message(const std::string& title, const std::string& text) {
    report_.messages.push_back({from_ansi(title), from_ansi(text)});
    const bool refusal = install_.running && install_.next < install_.entries.size() && title == gs_appname() &&
                         text == install_.entries[install_.next] + procpack_texts().syntax_error_suffix;
    if (refusal)
        entry_handled(EntryRecord::Outcome::rejected, rejection_reason(package_path_, install_.entries[install_.next]));
}

void ReportRecorder::list_reset(const ListBox& list) {
    if (list.name() != "lb_1") return;
    scripts_ = {.names = list.items()};
}

void ReportRecorder::line_inserted(const ListBox& list, const std::string& text) {
    if (list.name() == "lb_2") progress_line(text);
}

void ReportRecorder::verifying() { verifying_ = true; }

void ReportRecorder::checked(const std::vector<std::string>& problems, const std::vector<SchemaCheck>& planned,
                             const SchemaVerification& answered) {
    using Verdict = CheckRecord::Verdict;
    verifying_ = false;
    const std::string unasked = answered.connection_lost ? "the connection was lost" : "not asked";
    report_.checks.emplace();
    for (const std::string& problem : problems) {
        ++report_.counts.checks.not_checked;
        report_.checks->push_back(
            {"procedures and triggers of a file that was not read", {}, Verdict::not_checked, from_ansi(problem)});
    }
    for (std::size_t i = 0; i < planned.size(); ++i) {
        Verdict verdict = Verdict::not_checked;
        std::string reason = unasked;
        if (i < answered.results.size()) {
            const CheckResult& result = answered.results[i];
            verdict = result.verdict == CheckVerdict::present   ? Verdict::present
                      : result.verdict == CheckVerdict::missing ? Verdict::missing
                                                                : Verdict::not_checked;
            reason = from_ansi(result.reason);
        }
        count(report_.counts.checks, verdict);
        if (verdict != Verdict::present)
            report_.checks->push_back({from_ansi(planned[i].expected), from_ansi(planned[i].made_by), verdict, reason});
    }
}

// Auto-commit comes on only for the installer. The package's digest is
// taken by one streaming read, so that it adds no copy of the package to
// the run's memory.
void ReportRecorder::start_install(const Session& sqlca) {
    install_ = {.running = true, .entries = entries_meant_for(package_path_, sqlca.dbms)};
    const FileDigest digest = digest_file(package_path_).value_or(FileDigest{});
    report_.package =
        PackageRecord{utf8_of(package_path_), digest.size, digest.sha256, static_cast<int>(install_.entries.size())};
}

void ReportRecorder::entry_handled(EntryRecord::Outcome outcome, const std::string& error) {
    count(report_.counts.entries, outcome);
    // An entry that a dry run would send is counted like one that went through.
    if (outcome == EntryRecord::Outcome::rejected || outcome == EntryRecord::Outcome::failed)
        report_.entries.push_back({from_ansi(install_.entries[install_.next]), outcome, error});
    ++install_.next;
    install_.drop_sent = false;
}

void ReportRecorder::exec_seen(const StatementRecord& record, const Session& after) {
    if (scripts_.running) ++scripts_.batches_sent;
    if (!install_.running || install_.next >= install_.entries.size()) return;
    // The drop fails harmlessly when the object is new; the create decides,
    // unless the commit after it fails.
    if (!install_.drop_sent) {
        install_.drop_sent = true;
        return;
    }
    if (record.outcome == Outcome::not_sent)
        entry_handled(EntryRecord::Outcome::not_sent, {});
    else if (after.sql_code == 0)
        entry_handled(EntryRecord::Outcome::installed, {});
    else
        entry_handled(EntryRecord::Outcome::failed, record.error);
}

// The installer commits each entry right after its create; when that commit
// fails, it rolls the entry back and reports it as failed.
void ReportRecorder::entry_commit_seen(const StatementRecord& record) {
    if (!install_.running || record.outcome != Outcome::failed || install_.next == 0) return;
    if (previous_kind_ != Kind::exec || last_exec_.phase != Phase::entries || last_exec_.place.part != "create") return;
    const std::string name = from_ansi(install_.entries[install_.next - 1]);
    if (!report_.entries.empty() && report_.entries.back().name == name) return;  // its create failed already
    --report_.counts.entries.installed;
    ++report_.counts.entries.failed;
    report_.entries.push_back({name, EntryRecord::Outcome::failed, record.error});
}

void ReportRecorder::batch_failed(const std::string& name, std::optional<int> batch, const std::string& error) {
    if (report_.scripts.empty() || report_.scripts.back().name != name) report_.scripts.push_back({name, {}});
    report_.scripts.back().failed_batches.push_back({batch, error});
}

void ReportRecorder::progress_line(const std::string& text) {
    const ProcpackTexts& texts = procpack_texts();
    // A script whose name has no GBK form is not run: the rebuild lists it
    // as failed, under the name it can show, before the first script starts.
    if (const std::string tail = texts.batch_failed_infix + texts.reason_name_not_gbk;
        !scripts_.running && text.size() > tail.size() && text.ends_with(tail)) {
        batch_failed(from_ansi(text.substr(0, text.size() - tail.size())), std::nullopt,
                     from_ansi(texts.reason_name_not_gbk));
        return;
    }
    if (scripts_.next >= scripts_.names.size()) return;
    const std::string& name = scripts_.names[scripts_.next];
    if (!scripts_.running) {
        if (text != name) return;
        scripts_.running = true;
        scripts_.batches_sent = 0;
        ++report_.counts.scripts;
        return;
    }
    if (text == name + texts.script_done_suffix) {
        scripts_.running = false;
        ++scripts_.next;
    } else if (const std::string failed = name + texts.batch_failed_infix; starts_with(text, failed)) {
        // A script that cannot be read fails before any batch is sent.
        const std::optional<int> batch =
            scripts_.batches_sent > 0 ? std::optional<int>(scripts_.batches_sent) : std::nullopt;
        batch_failed(from_ansi(name), batch, from_ansi(text.substr(failed.size())));
    }
}
