#pragma once

#include "tds_bytes.h"

#include <cstdint>
#include <string>
#include <vector>

// The reply side of the TDS test peer: the PRELOGIN answer and the tokens of a
// reply message. Several layouts depend on the protocol version that the
// LOGINACK announced, which from then on decides the client's dialect.

namespace tds {

enum class Version : std::uint32_t {
    v7_1 = 0x71000001,  // SQL Server 2000
    v7_2 = 0x72090002,
    v7_3 = 0x730B0003,
    v7_4 = 0x74000004,
};

// From 7.2 on: requests carry ALL_HEADERS, DONE counts are 64-bit, user types
// and error line numbers 32-bit.
inline bool is_72_or_later(Version v) { return std::uint32_t(v) >= std::uint32_t(Version::v7_2); }

enum DoneStatus : unsigned {
    kDoneFinal = 0x0000,
    kDoneMore = 0x0001,
    kDoneError = 0x0002,
    kDoneCount = 0x0010,
    kDoneAttention = 0x0020,
};

// DONE closes a request; inside a remote procedure call the statement ends
// with DONEINPROC and the call with DONEPROC.
enum DoneToken : unsigned { kDoneToken = 0xFD, kDoneProcToken = 0xFE, kDoneInProcToken = 0xFF };

enum class TransactionChange : unsigned { begin = 8, commit = 9, rollback = 10 };

struct ServerError {
    std::uint32_t number = 0;
    unsigned severity = 16;  // the token's class
    std::string message;     // UTF-8
};

// VERSION, ENCRYPTION "not supported" (with "off" FreeTDS starts TLS),
// INSTOPT 0, an empty THREADID and MARS off.
Bytes prelogin_reply();

Bytes loginack(Version version);
Bytes envchange_database(const std::string& new_name, const std::string& old_name);
Bytes envchange_transaction(TransactionChange change, std::uint64_t descriptor);
Bytes done(unsigned status, std::uint64_t count, Version version, unsigned token = kDoneToken);
Bytes error(const ServerError& e, Version version);

// A result of one NVARCHAR column: with `value` one row, else none; then a
// DONE of the kind `done_token`.
Bytes single_column_result(const std::string* value, Version version, unsigned done_token = kDoneToken);
// One row of as many NVARCHAR columns as `values` (UTF-8), then a DONE.
Bytes row_result(const std::vector<std::string>& values, Version version, unsigned done_token = kDoneToken);

Bytes return_status(std::int32_t status);
// The value of an output parameter of type int.
Bytes return_value_int(unsigned ordinal, std::int32_t value, Version version);

}  // namespace tds
