#pragma once

#include "tds_bytes.h"
#include "tds_tokens.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How the TDS test peer answers a SQL batch.
struct PeerAnswer {
    enum class Kind { done, error, row, no_row, columns };

    Kind kind = Kind::done;
    bool counted = true;      // DONE carries the row-count flag
    std::uint64_t count = 1;  // rows affected
    tds::ServerError error;
    std::string value;  // UTF-8, for Kind::row
    std::vector<std::string> values;  // UTF-8, for Kind::columns
    // For Kind::row: raised, in a result of its own, before the row.
    std::optional<tds::ServerError> raised_before;
    // For Kind::error: the server has rolled the open transaction back, as it
    // does for a deadlock victim.
    bool ends_transaction = false;

    // DONE with the count flag; FreeTDS reports a success without it as "no data".
    static PeerAnswer ok(std::uint64_t rows = 1);
    // A plain final DONE, as SQL Server answers data-definition statements.
    static PeerAnswer uncounted();
    static PeerAnswer fail(std::uint32_t number, std::string message, unsigned severity = 16);
    // Error 1205: chosen as deadlock victim, the open transaction rolled back.
    static PeerAnswer deadlock_victim();
    // One row of one NVARCHAR column.
    static PeerAnswer row(std::string value);
    // The same after an error of an earlier statement of the batch, as a
    // procedure that raises an error and still returns a status.
    static PeerAnswer row_after_error(std::string value, std::uint32_t number, std::string message);
    // A result with its column but no row.
    static PeerAnswer no_row();
    // One row of one NVARCHAR column per value.
    static PeerAnswer columns(std::vector<std::string> values);
};

// The tokens of the answer, closed by `done_token` (DONEINPROC when the
// statement ran inside a remote procedure call).
Bytes reply_tokens(const PeerAnswer& answer, tds::Version version, unsigned done_token = tds::kDoneToken);

// Rules matching the batch text (UTF-8) exactly or by prefix. The rule added
// last wins, so that a test can override its fixture's general rules.
class AnswerRules {
public:
    void exact(std::string text, PeerAnswer answer);
    void prefix(std::string text, PeerAnswer answer);
    std::optional<PeerAnswer> find(const std::string& text) const;

private:
    struct Rule {
        std::string text;
        bool is_prefix;
        PeerAnswer answer;
    };
    std::vector<Rule> rules_;
};

// What an unruled batch gets: queries find no row, everything else succeeds.
PeerAnswer default_answer(const std::string& text);
