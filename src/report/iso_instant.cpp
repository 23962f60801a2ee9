/*
 * Parses a fixed-layout ISO 8601 time by position: separators first, then each digit field, an
 * optional fraction skipped, and the zone designator turned into an offset. std::chrono checks the
 * calendar date. The result is the days since the epoch times 86400, plus the time of day, minus
 * the offset.
 */
#include "report/iso_instant.h"

#include <chrono>

namespace {

// Reads `count` digits at `at` as a number; false when one is not a digit.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (text.size() < at + count) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

bool separators_in_place(std::string_view text) {
    return text.size() >= 19 && text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':' &&
           text[16] == ':';
}

// Seconds east of UTC of the zone designator: `Z`, `+HH:MM` or `-HH:MM`.
std::optional<int> offset_seconds(std::string_view zone) {
    if (zone == "Z") return 0;
    int hours = 0;
    int minutes = 0;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':' || !digits(zone, 1, 2, hours) ||
        !digits(zone, 4, 2, minutes) || hours > 23 || minutes > 59)
        return std::nullopt;
    const int seconds = hours * 3600 + minutes * 60;
    return zone[0] == '-' ? -seconds : seconds;
}

}  // namespace

std::optional<std::int64_t> iso8601_seconds(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!separators_in_place(text) || !digits(text, 0, 4, year) || !digits(text, 5, 2, month) ||
        !digits(text, 8, 2, day) || !digits(text, 11, 2, hour) || !digits(text, 14, 2, minute) ||
        !digits(text, 17, 2, second))
        return std::nullopt;
    std::size_t zone_at = 19;
    if (zone_at < text.size() && text[zone_at] == '.') {
        int ignored = 0;
        // Leaves zone_at on the first non-digit after the point: for "…T10:00:05.123Z" it stops at
        // 23, on the Z.
        do ++zone_at;
        while (digits(text, zone_at, 1, ignored));
        if (zone_at == 20) return std::nullopt;  // a point without a digit
    }
    const std::optional<int> offset = offset_seconds(text.substr(zone_at));
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                                           std::chrono::day(unsigned(day))};
    // ok() rejects days the month lacks, such as 2023-02-29, and a leap second of 60 is refused
    // too.
    if (!offset || !date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    const std::int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
    // Example: 1970-01-02T01:00:00+01:00 gives 1*86400 + 3600 - 3600 = 86400; a date before 1970
    // gives a negative day count.
    return days * 86400 + hour * 3600 + minute * 60 + second - *offset;
}
