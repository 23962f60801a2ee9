#pragma once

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
    std::string started;  // ISO 8601 with the offset, as the run wrote it; empty when none
    // Why the store is not done: the report's `reason`, else (reports written
    // before it had one) its problem, else its last message of a failure as
    // "[title] text"; empty when none.
    std::string reason;
};

// What a support desk does about a store's exit status.
enum class StoreState { done, retry, attention };
StoreState store_state(int exit_status);

// The exit status's short meaning, as the exit-status table gives it.
const char* status_meaning(int exit_status);
