#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The instant that an ISO 8601 time with its offset names, as whole seconds
// since 1970-01-01 UTC: `YYYY-MM-DDTHH:MM:SS`, optionally a fraction of a
// second (dropped), then `Z` or `+HH:MM` / `-HH:MM`. This is the form of a
// report's `started` and of Ansible's `ansible_date_time.iso8601`. None for
// anything else, a local time without an offset included: it names no
// instant.
std::optional<std::int64_t> iso8601_seconds(std::string_view text);
