#pragma once

#include <chrono>
#include <string>

// A moment as ISO 8601 local time with its offset from UTC, to the second:
// "2024-05-01T09:30:00+08:00". The offset keeps reports of stores in other
// time zones comparable.
std::string iso8601_local(std::chrono::system_clock::time_point moment);
