/*
 * Carries GBK text across the ODBC boundary as UTF-16. Outgoing text is converted with
 * ansi_to_utf16 before the wide call is made, and diagnostics and column data are collected in
 * UTF-16 and converted back with utf16_to_ansi. The functions keep no state of their own, and the
 * caller owns every handle.
 */
#include "runtime/odbc_text.h"

#include "runtime/codepage.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

// unixODBC's SQLWCHAR is unsigned short (UTF-16) unless built with
// SQL_WCHART_CONVERT; Windows' is a 16-bit wchar_t.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the ODBC headers must use 16-bit SQLWCHAR (UTF-16)");

namespace odbc_text {
namespace {

bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

SQLWCHAR* wide(std::u16string& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }

std::u16string_view units(const SQLWCHAR* text, size_t count) {
    return {reinterpret_cast<const char16_t*>(text), count};
}

}  // namespace

SQLRETURN driver_connect(SQLHDBC dbc, const std::string& connection_string) {
    std::u16string text = ansi_to_utf16(connection_string);
    return SQLDriverConnectW(dbc, nullptr, wide(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
}

SQLRETURN exec_direct(SQLHSTMT statement, const std::string& text) {
    std::u16string wide_text = ansi_to_utf16(text);
    // The length is given in UTF-16 units rather than GBK bytes, so a two-byte GBK character
    // counts as one unit.
    return SQLExecDirectW(statement, wide(wide_text), SQLINTEGER(wide_text.size()));
}

bool diagnostic_record(SQLSMALLINT handle_type, SQLHANDLE handle, SQLSMALLINT n, DiagnosticRecord& record) {
    SQLWCHAR state[6] = {};
    SQLSMALLINT length = 0;
    std::vector<SQLWCHAR> buffer(512);
    const auto read = [&] {
        return SQLGetDiagRecW(handle_type, handle, n, state, &record.native, buffer.data(), SQLSMALLINT(buffer.size()),
                              &length);
    };
    SQLRETURN rc = read();
    // SQL_SUCCESS_WITH_INFO with a length at or past the buffer size means the message was cut.
    // The length excludes the terminator, so the buffer grows to length plus one, capped at the
    // SQLSMALLINT maximum, and the record is read again. A 600-character message, for example,
    // gets a 601-unit buffer.
    if (rc == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(buffer.size())) {
        buffer.resize(std::min<size_t>(size_t(length) + 1, std::numeric_limits<SQLSMALLINT>::max()));
        rc = read();
    }
    if (!succeeded(rc)) return false;
    // The terminator is searched for only among the first five units, so a state with no
    // terminator still yields at most five characters.
    const auto state_end = std::find(std::begin(state), std::end(state) - 1, SQLWCHAR(0));
    record.state = utf16_to_ansi(units(state, size_t(state_end - std::begin(state))));
    // The length can still exceed the buffer after a capped second read, so at most the buffer
    // size minus one units are taken.
    record.message = utf16_to_ansi(units(buffer.data(), std::min(size_t(length), buffer.size() - 1)));
    return true;
}

SQLRETURN get_text(SQLHSTMT statement, SQLUSMALLINT column, std::string& value) {
    std::u16string whole;
    SQLWCHAR buffer[2048];
    // The driver ends every part with a null character.
    const size_t room = std::size(buffer) - 1;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(statement, column, SQL_C_WCHAR, buffer, SQLLEN(sizeof buffer), &indicator);
        // SQL_NO_DATA after earlier parts means the value was read whole, and a NULL ends the loop
        // with the text left empty.
        if (rc == SQL_NO_DATA || (succeeded(rc) && indicator == SQL_NULL_DATA)) break;
        if (!succeeded(rc)) return rc;
        // A part fills the buffer when the driver reports SQL_NO_TOTAL or a byte total beyond the
        // room, and then 2047 units precede the null. Otherwise the byte indicator gives the
        // units, so 40 bytes make 20 units.
        const bool part = indicator == SQL_NO_TOTAL || size_t(indicator) / sizeof(SQLWCHAR) > room;
        whole += units(buffer, part ? room : size_t(indicator) / sizeof(SQLWCHAR));
        // SQL_SUCCESS_WITH_INFO means more of the value remains, so the loop asks again.
        if (rc == SQL_SUCCESS) break;
    }
    value = utf16_to_ansi(whole);
    return SQL_SUCCESS;
}

}  // namespace odbc_text
