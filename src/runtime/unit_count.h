#pragma once

#include <array>

// The kinds of unit that a run reports as it starts them.
enum class UnitKind { connect, statement, script, entry };

// Numbers the units of a run across its phases (the steps' statements, the
// script files, the package entries), so that a progress bar can count them
// all. Each phase's expected count stands until the phase has started more
// units than that; a connection is not counted.
class UnitCount {
public:
    void expect(UnitKind kind, int count) { expected_[index(kind)] = count; }
    // The number across the run of the unit of `kind` that starts now; 0 for a connection.
    int start(UnitKind kind);
    int total() const;

private:
    static std::size_t index(UnitKind kind) { return std::size_t(kind); }

    std::array<int, 4> expected_{};
    std::array<int, 4> started_{};
};
