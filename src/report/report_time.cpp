#include "report/report_time.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

std::tm broken_down(std::time_t t, bool local) {
    std::tm out{};
#ifdef _WIN32
    if (local) localtime_s(&out, &t);
    else gmtime_s(&out, &t);
#else
    if (local) localtime_r(&t, &out);
    else gmtime_r(&t, &out);
#endif
    return out;
}

// Seconds since 1970-01-01 of a broken-down time read as UTC (days from the
// civil date, after Howard Hinnant's algorithm), so that the difference of the
// local and the UTC reading of one moment is the local offset, whatever the
// platform offers for it.
long long seconds_as_utc(const std::tm& t) {
    const long long y = t.tm_year + 1900 - (t.tm_mon < 2 ? 1 : 0);
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long year_of_era = y - era * 400;
    const long long month = t.tm_mon + 1;
    const long long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + t.tm_mday - 1;
    const long long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    const long long days = era * 146097 + day_of_era - 719468;
    return days * 86400 + t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
}

}  // namespace

std::string iso8601_local(std::chrono::system_clock::time_point moment) {
    const std::time_t t = std::chrono::system_clock::to_time_t(moment);
    const std::tm local = broken_down(t, /*local=*/true);
    const long long offset_minutes = (seconds_as_utc(local) - seconds_as_utc(broken_down(t, /*local=*/false))) / 60;
    const int magnitude = int(std::llabs(offset_minutes) % (24 * 60));  // offsets stay within a day
    char text[64];  // room for any int year, so that nothing is cut
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  offset_minutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return text;
}
