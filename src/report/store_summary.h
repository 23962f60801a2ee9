#pragma once

#include <filesystem>
#include <optional>
#include <string>

// One store as its run report tells it, for `dbupgrade summary`. Texts are
// UTF-8, as the report holds them.
struct StoreSummary {
    std::string store;  // the report file's name without ".json"
    std::string server;
    std::string database;
    std::optional<std::string> marker_before;
    std::optional<std::string> marker_after;
    int exit_status = 0;
    std::optional<int> missing;  // none when the run did not verify
    int not_checked = 0;
    std::string first_message;  // the problem, else the first message as "[title] text"; empty when none
};

// What a support desk does about a store's exit status.
enum class StoreState { done, retry, attention };
StoreState store_state(int exit_status);

// The exit status's short meaning, as the exit-status table gives it.
const char* status_meaning(int exit_status);

// Reads the report at `path`. False, with `problem` saying why ("cannot be
// read", "is not a dbupgrade report"), when it cannot be read or is not a
// report of `dbupgrade run`.
bool read_store_summary(const std::filesystem::path& path, StoreSummary& summary, std::string& problem);
