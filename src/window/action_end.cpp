/*
 * Turns the outcomes of connecting, upgrading, installing and packing into the status-line text
 * and failure flag of an ActionEnd, all texts coming from window_texts. An upgrade that reached
 * its steps joins the rebuild shortfall and the install shortfall into one message.
 * count_refused_entries reads the package file again to supply the number that the
 * entries_rejected text shows.
 */
#include "window/action_end.h"

#include "procpack/create_text.h"
#include "procpack/mapped_file.h"
#include "procpack/package_format.h"
#include "procpack/server_kind.h"
#include "window/window_texts.h"

#include <optional>
#include <vector>

namespace {

// Every failed end is built here, so a non-empty text with failed set to true is what the front
// ends draw in red.
ActionEnd failure(std::string text) { return {std::move(text), /*failed=*/true}; }

// What the installer left undone, or nothing when it installed every entry.
std::string install_shortfall(InstallOutcome outcome, int entries_refused) {
    const WindowTexts& texts = window_texts();
    switch (outcome) {
        case InstallOutcome::installed: return {};
        // The count is prefixed to the text, so for example 3 refused entries give "3" followed by
        // entries_not_installed.
        case InstallOutcome::entries_rejected: return std::to_string(entries_refused) + texts.entries_not_installed;
        case InstallOutcome::package_missing: return texts.package_missing;
        case InstallOutcome::package_damaged: return texts.package_damaged;
        case InstallOutcome::create_failed: return texts.create_failed;
        case InstallOutcome::connection_lost: return texts.connection_lost;
    }
    // Reached only for a value outside the listed enumerators, which counts as nothing left
    // undone.
    return {};
}

// What the script-directory rebuild left undone, or nothing.
std::string rebuild_shortfall(const StepsOutcome& steps) {
    // No rebuild ran (an empty optional), or every batch was rebuilt: either way the rebuild adds
    // nothing to the message.
    if (!steps.rebuild || steps.rebuild->all_rebuilt()) return {};
    const RebuildOutcome& rebuild = *steps.rebuild;
    if (!rebuild.directory_found) return window_texts().script_dir_missing;
    // The directory was found but batches failed, so the number of failed batches leads the text.
    return std::to_string(rebuild.failed_batches) + window_texts().batches_failed;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        // Empty parts are skipped, so a missing shortfall adds no stray separator: {"", "B"} gives
        // "B", and {"A", "B"} gives "A", the separator, then "B".
        if (part.empty()) continue;
        if (!text.empty()) text += window_texts().list_separator;
        text += part;
    }
    return text;
}

}  // namespace

ActionEnd end_of_connect(bool connected) { return connected ? ActionEnd{} : failure(window_texts().cannot_connect); }

ActionEnd end_of_upgrade(const UpgradeOutcome& outcome, int entries_refused) {
    const WindowTexts& texts = window_texts();
    // This is checked first, so a lock held elsewhere reports as locked whatever else the outcome
    // holds.
    if (outcome.lock == LockOutcome::held_elsewhere) return failure(texts.upgrade_locked);
    // A click that never reached the steps did not upgrade, whatever stopped it.
    if (outcome.stopped || !outcome.steps) return failure(texts.upgrade_stopped);
    // Only steps that ran to their end go on to the shortfall check below.
    if (outcome.steps->end == StepsEnd::interrupted) return failure(texts.upgrade_interrupted);
    // The install shortfall is looked up only when an install ran; otherwise its part is empty and
    // joined drops it.
    const std::string shortfall =
        joined({rebuild_shortfall(*outcome.steps),
                outcome.install ? install_shortfall(*outcome.install, entries_refused) : std::string()});
    // An empty joined shortfall means everything completed; otherwise upgrade_incomplete is
    // followed by the shortfall texts.
    return shortfall.empty() ? ActionEnd{texts.upgrade_done} : failure(texts.upgrade_incomplete + shortfall);
}

ActionEnd end_of_install(InstallOutcome outcome, int entries_refused) {
    const std::string shortfall = install_shortfall(outcome, entries_refused);
    return shortfall.empty() ? ActionEnd{window_texts().install_done}
                             : failure(window_texts().install_incomplete + shortfall);
}

ActionEnd end_of_pack(bool packed) {
    return packed ? ActionEnd{window_texts().pack_done} : failure(window_texts().pack_failed);
}

int count_refused_entries(const std::filesystem::path& package_path, const std::string& dbms) {
    MappedFile package;
    // A package that cannot be opened counts as 0, as does a damaged one below.
    if (!package.open(package_path)) return 0;
    const PackageSplit split = split_package(package.bytes());
    if (split.damaged) return 0;
    int refused = 0;
    std::string drop;
    for (const EntryView& entry : split.entries) {
        // Entries meant for another kind of server are neither prepared nor counted.
        if (!entry_meant_for(dbms, entry.name)) continue;
        // The body is stored reversed and is turned back before parsing; drop is reused as scratch
        // space for every entry.
        std::string create = reverse_bytes(entry.reversed_body);
        // A false return from wf_get_sql_go is what makes an entry count as refused.
        if (!wf_get_sql_go(create, drop)) ++refused;
    }
    return refused;
}
