/*
 * Turns the calls that a run makes on its session, its message boxes and its lists into a
 * RunReport. Each statement goes through record_of, which takes its outcome from the session after
 * it, and then through keep, which notes its kind and stores it if statements are kept. Two state
 * machines ride on this stream. scripts_ follows the lb_1 and lb_2 lines to tie failed batches to
 * scripts. install_ follows the auto-commit, exec and commit records to give each package entry an
 * outcome, and previous_kind_ ties each commit to the statement before it.
 */
#include "report/report_recorder.h"

#include "procpack/mapped_file.h"
#include "procpack/package_format.h"
#include "procpack/procpack_texts.h"
#include "procpack/server_kind.h"
#include "runtime/app_texts.h"
#include "runtime/codepage.h"
#include "runtime/list_box.h"
#include "runtime/session.h"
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
    // An unreadable package gives no names. exec_seen then finds install_.next past the end and
    // records no entries.
    if (!package.open(package_path)) return {};
    const PackageSplit split = split_package(package.bytes());
    std::vector<std::string> names;
    if (split.damaged) return names;
    for (const EntryView& entry : split.entries)
        if (entry_meant_for(dbms, entry.name)) names.emplace_back(entry.name);
    return names;
}

// A script whose name has no GBK form is not run: the rebuild lists it as
// failed, under the name it can show, before the first script starts. True
// when `text` is that line, after adding the script to the report.
bool record_unnamed_script(const std::string& text, RunReport& report) {
    const ProcpackTexts& texts = procpack_texts();
    const std::string tail = texts.batch_failed_infix + texts.reason_name_not_gbk;
    // The strict size test requires at least one byte of name before the tail.
    if (text.size() <= tail.size() || !text.ends_with(tail)) return false;
    report.scripts.push_back(
        {from_ansi(text.substr(0, text.size() - tail.size())), {{std::nullopt, from_ansi(texts.reason_name_not_gbk)}}});
    return true;
}

}  // namespace

ReportRecorder::ReportRecorder(RunReport& report, std::filesystem::path package_path, bool keep_statements)
    : report_(report), package_path_(std::move(package_path)), keep_statements_(keep_statements) {}

// previous_kind_ is updated even when the record is not stored, so the commit checks in statement
// also work without keep_statements.
void ReportRecorder::keep(StatementRecord record) {
    previous_kind_ = record.kind;
    if (keep_statements_) report_.statements.push_back(std::move(record));
}

StatementRecord ReportRecorder::record_of(Kind kind, const std::string& text, const Session& after, bool sent) const {
    StatementRecord record{.kind = kind, .text = from_ansi(text)};
    if (!sent) {
        record.outcome = Outcome::not_sent;
    } else if (after.sql_code == 0) {
        record.outcome = Outcome::ok;
    } else if (after.sql_code == 100 && kind == Kind::query) {
        record.outcome = Outcome::no_row;
    } else {
        record.outcome = Outcome::failed;
        record.error = from_ansi(after.sql_error_text);
        record.connection_lost = after.connection_lost;
    }
    return record;
}

void ReportRecorder::connected(const Session& sqlca) {
    report_.server = from_ansi(sqlca.server_name);
    report_.database = from_ansi(sqlca.database);
    // A connect has no statement text of its own.
    keep(record_of(Kind::connect, {}, sqlca, /*sent=*/true));
}

void ReportRecorder::statement(Kind kind, const std::string& text, const Session& after, bool sent) {
    StatementRecord record = record_of(kind, text, after, sent);
    // An auto-commit switch while the installer runs is the installer's own toggling, so the entry
    // list is not read again.
    if (kind == Kind::exec) exec_seen(record, after);
    else if (kind == Kind::autocommit_on && !install_.running) start_install(after);
    else if (kind == Kind::commit && previous_kind_ == Kind::autocommit_off) install_.running = false;
    else if (kind == Kind::commit && previous_kind_ == Kind::exec) entry_commit_seen(record);
    keep(std::move(record));
}

void ReportRecorder::query(const std::string& text, const std::optional<std::string>& row, const Session& after,
                           bool sent) {
    StatementRecord record = record_of(Kind::query, text, after, sent);
    if (sent && row) record.row = from_ansi(*row);
    // marker_after is the run's own closing read, which it fills in itself.
    if (text == kMarkerQuery && record.row && !report_.marker_before) report_.marker_before = record.row;
    keep(std::move(record));
}

void ReportRecorder::message(const std::string& title, const std::string& text) {
    report_.messages.push_back({from_ansi(title), from_ansi(text)});
    // The message counts as a refusal only if its title is the application name and its text is
    // the next entry's name plus the syntax-error suffix. That entry is then closed with no exec
    // sent for it.
    const bool refusal = install_.running && install_.next < install_.entries.size() && title == gs_appname() &&
                         text == install_.entries[install_.next] + procpack_texts().syntax_error_suffix;
    if (refusal) entry_handled(EntryRecord::Outcome::rejected, {});
}

void ReportRecorder::list_reset(const ListBox& list) {
    if (list.name() != "lb_1") return;
    // A new lb_1 listing restarts script tracking at its first name, with no script running.
    scripts_ = {.names = list.items()};
}

void ReportRecorder::line_inserted(const ListBox& list, const std::string& text) {
    if (list.name() == "lb_2") progress_line(text);
}

void ReportRecorder::checked(const std::vector<std::string>& problems, const std::vector<SchemaCheck>& planned,
                             const SchemaVerification& answered) {
    using Verdict = CheckRecord::Verdict;
    // Checks past the end of answered.results get this reason.
    const std::string unasked = answered.connection_lost ? "the connection was lost" : "not asked";
    // Engaging the optional even when both lists are empty tells a verification with nothing to
    // check from no verification at all.
    report_.checks.emplace();
    for (const std::string& problem : problems)
        report_.checks->push_back(
            {"procedures and triggers of a file that was not read", {}, Verdict::not_checked, from_ansi(problem)});
    for (std::size_t i = 0; i < planned.size(); ++i) {
        CheckRecord record{from_ansi(planned[i].expected), from_ansi(planned[i].made_by), Verdict::not_checked, unasked};
        if (i < answered.results.size()) {
            const CheckResult& result = answered.results[i];
            // Any verdict other than present or missing becomes not_checked.
            record.verdict = result.verdict == CheckVerdict::present   ? Verdict::present
                             : result.verdict == CheckVerdict::missing ? Verdict::missing
                                                                       : Verdict::not_checked;
            record.reason = from_ansi(result.reason);
        }
        report_.checks->push_back(std::move(record));
    }
}

// Auto-commit comes on only for the installer.
void ReportRecorder::start_install(const Session& sqlca) {
    // Chooses the entries by the server kind in sqlca.dbms and starts again at the first with no
    // drop pending.
    install_ = {.running = true, .entries = entries_meant_for(package_path_, sqlca.dbms)};
}

void ReportRecorder::entry_handled(EntryRecord::Outcome outcome, const std::string& error) {
    report_.entries.push_back({from_ansi(install_.entries[install_.next]), outcome, error});
    ++install_.next;
    install_.drop_sent = false;
}

void ReportRecorder::exec_seen(const StatementRecord& record, const Session& after) {
    if (scripts_.running) ++scripts_.batches_sent;
    // Execs outside the installer, or past its last expected entry, count only as script batches.
    if (!install_.running || install_.next >= install_.entries.size()) return;
    // The drop fails harmlessly when the object is new; the create decides,
    // unless the commit after it fails.
    if (!install_.drop_sent) {
        install_.drop_sent = true;
        return;
    }
    // This exec is the entry's create, so its outcome is the entry's outcome. A dry run gives
    // not_sent.
    if (record.outcome == Outcome::not_sent) entry_handled(EntryRecord::Outcome::not_sent, {});
    else if (after.sql_code == 0) entry_handled(EntryRecord::Outcome::installed, {});
    else entry_handled(EntryRecord::Outcome::failed, record.error);
}

// The installer commits each entry right after its create; when that commit
// fails, it rolls the entry back and reports it as failed.
void ReportRecorder::entry_commit_seen(const StatementRecord& record) {
    // Only a failed commit changes the result, and only for an entry recorded as installed.
    // Rejected or already failed entries stay as they are.
    if (!install_.running || record.outcome != Outcome::failed || report_.entries.empty()) return;
    EntryRecord& entry = report_.entries.back();
    if (entry.outcome != EntryRecord::Outcome::installed) return;
    entry.outcome = EntryRecord::Outcome::failed;
    entry.error = record.error;
}

void ReportRecorder::progress_line(const std::string& text) {
    // The line for a script with no GBK name is looked for only while no script is running.
    if (!scripts_.running && record_unnamed_script(text, report_)) return;
    if (scripts_.next >= scripts_.names.size()) return;
    const std::string& name = scripts_.names[scripts_.next];
    if (!scripts_.running) {
        // Scripts must start in lb_1 order. While waiting, any line other than the next name is
        // ignored.
        if (text != name) return;
        scripts_.running = true;
        scripts_.batches_sent = 0;
        report_.scripts.push_back({from_ansi(name), {}});
        return;
    }
    const ProcpackTexts& texts = procpack_texts();
    // An exact match with the done suffix ends the script. A failure line only has to start with
    // the name and infix, and the rest is the reason.
    if (text == name + texts.script_done_suffix) {
        scripts_.running = false;
        ++scripts_.next;
    } else if (const std::string failed = name + texts.batch_failed_infix; starts_with(text, failed)) {
        // A script that cannot be read fails before any batch is sent.
        const std::optional<int> batch = scripts_.batches_sent > 0 ? std::optional<int>(scripts_.batches_sent) : std::nullopt;
        report_.scripts.back().failed_batches.push_back({batch, from_ansi(text.substr(failed.size()))});
    }
}
