/*
 * Numbers units as they start, across all kinds, and sizes the run from each kind's expected
 * count, or from its started count once that is larger.
 */
#include "runtime/unit_count.h"

#include <algorithm>

int UnitCount::start(UnitKind kind) {
    if (kind == UnitKind::connect) return 0;
    ++started_[index(kind)];
    int number = 0;
    for (const int started : started_) number += started;
    return number;
}

int UnitCount::total() const {
    // Connections are never counted, so this is zero until a statement, script or entry has
    // started.
    if (started_[index(UnitKind::statement)] + started_[index(UnitKind::script)] + started_[index(UnitKind::entry)] == 0)
        return 0;
    int total = 0;
    for (std::size_t i = 0; i < expected_.size(); ++i) total += std::max(expected_[i], started_[i]);
    return total;
}
