#include "report/summary_csv.h"

#include <string_view>

namespace {

// A field quoted when it holds a separator, a quote or a line break. Texts
// from servers and messages that begin like a formula (=, +, -, @) get a
// leading ' so that a spreadsheet shows them instead of evaluating them.
std::string field(std::string_view text) {
    std::string value;
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) value = "'";
    value += text;
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string row(const StoreSummary& s) {
    const std::string missing = s.missing ? std::to_string(*s.missing) : std::string();
    const std::string not_checked = s.missing ? std::to_string(s.not_checked) : std::string();
    return field(s.store) + ',' + field(s.server) + ',' + field(s.database) + ',' +
           field(s.marker_before.value_or("")) + ',' + field(s.marker_after.value_or("")) + ',' +
           std::to_string(s.exit_status) + ',' + status_meaning(s.exit_status) + ',' + missing + ',' + not_checked +
           ',' + field(s.exit_status == 0 ? std::string() : s.reason) + "\r\n";
}

}  // namespace

std::string summary_csv(const std::vector<StoreSummary>& stores) {
    std::string out = "\xEF\xBB\xBF"
                      "store,server,database,marker_before,marker_after,exit_status,meaning,missing,not_checked,"
                      "reason\r\n";
    for (const StoreSummary& store : stores) out += row(store);
    return out;
}
