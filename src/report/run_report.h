#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What `dbupgrade run --report FILE` tells a support desk about one run:
// what was sent, counted, and in full only what went wrong. The text of a
// statement that went through is the release's own (its catalogue, its
// db.dat) and is not repeated. Every text is UTF-8: the engine's GBK texts
// are converted on the way in, bytes that GBK cannot map becoming U+FFFD.

struct StatementRecord {
    enum class Kind { connect, exec, query, commit, rollback, autocommit_on, autocommit_off };
    enum class Outcome { ok, failed, no_row, not_sent };

    Kind kind = Kind::exec;
    std::string text{};  // the statement or query; empty for the other kinds
    Outcome outcome = Outcome::ok;
    std::optional<std::string> row{};  // a query's answer
    std::string error{};               // failed: the server's or the driver's text
    bool connection_lost = false;
};

// The part of the run that sent a statement.
enum class Phase {
    catalogue,  // the upgrade steps
    scripts,    // the rebuild from the installed script directory
    entries,    // the package's entries
    verify,     // the checks of --verify
    other,      // connecting, the lock, the marker, the backup, transaction switches
};

// Where a failed statement stood. Only the fields of its phase are set.
struct StatementPlace {
    std::string step{};    // catalogue: the step's marker key
    int statement = 0;     // catalogue: 1-based within the step
    std::string script{};  // scripts: the script's name
    int batch = 0;         // scripts: 1-based
    std::string entry{};   // entries: the entry's name
    std::string part{};    // entries: "drop", "create", or the transaction's end
};

struct FailedStatement {
    Phase phase = Phase::other;
    StatementPlace place{};
    StatementRecord statement{};
};

struct OutcomeCounts {
    int ok = 0;
    int failed = 0;
    int no_row = 0;
    int not_sent = 0;
};

struct StepCounts {
    std::string step;  // the step's marker key
    OutcomeCounts statements;
};

struct EntryCounts {
    int installed = 0;
    int rejected = 0;
    int failed = 0;
    int not_sent = 0;
    // Drops that the server refused, the object not being there yet: the
    // installer goes on and the create decides, so they are not failures.
    int drops_refused = 0;
};

struct CheckCounts {
    int present = 0;
    int missing = 0;
    int not_checked = 0;
};

// What was sent, per phase and outcome.
struct RunCounts {
    std::vector<StepCounts> catalogue{};  // the steps entered, in order
    int scripts = 0;                      // scripts that the rebuild started
    OutcomeCounts script_statements{};
    EntryCounts entries{};
    OutcomeCounts entry_statements{};
    CheckCounts checks{};
    OutcomeCounts verify_queries{};
    OutcomeCounts other{};
};

// The package that the installer read: db.dat of the run directory.
struct PackageRecord {
    std::string path;
    std::uint64_t size = 0;
    std::string sha256;  // lower-case hex; empty when the file could not be read again
    int entries_for_server = 0;
};

struct FailedBatch {
    std::optional<int> batch;  // 1-based; none when the script could not be read
    std::string error;
};

// A script of the installed script directory with a batch that failed.
struct ScriptRecord {
    std::string name;
    std::vector<FailedBatch> failed_batches;
};

// A package entry meant for the server that was not installed.
struct EntryRecord {
    enum class Outcome { installed, rejected, failed, not_sent };

    std::string name;
    Outcome outcome = Outcome::installed;
    std::string error;  // failed: the server's text; rejected: why the preparation
                        // refused it
};

// One check of `run --verify` that did not find its object.
struct CheckRecord {
    enum class Verdict { present, missing, not_checked };

    std::string expected;  // what should be there
    std::string made_by;   // the catalogue statement, script or package entry that
                           // should have made it
    Verdict verdict = Verdict::present;
    std::string reason;  // not_checked: the server's text, the answer as it came,
                         // or why it was not asked
};

struct MessageRecord {
    std::string title;
    std::string text;
};

struct RunReport {
    std::string tool_version{};
    std::string server{};
    std::string database{};
    bool dry_run = false;
    std::string started{};  // ISO 8601, local time with its UTC offset
    std::string ended{};
    std::optional<std::string> marker_before{};  // none when the run did not read it
    std::optional<std::string> marker_after{};
    std::optional<PackageRecord> package{};  // none when the installer did not start
    RunCounts counts{};
    std::vector<FailedStatement> failures{};
    std::vector<ScriptRecord> scripts{};
    std::vector<EntryRecord> entries{};
    std::vector<MessageRecord> messages{};
    std::optional<std::vector<CheckRecord>> checks{};  // none when the run did not verify
    std::string problem{};                             // why the run did not start (bad usage), else empty
    std::string reason{};                              // the text that decided a non-zero exit status; empty for 0
    int exit_status = 0;
};
