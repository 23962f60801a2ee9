#pragma once

#include "runtime/unit_count.h"

#include <string>

// What the logic asks of the person at the screen. Titles and texts are ANSI
// (GBK) bytes; each implementation converts them at its own edge.
class OperatorServices {
public:
    virtual ~OperatorServices() = default;

    // Modal: returns once the operator has closed it (information icon, OK).
    virtual void message_box(const std::string& title, const std::string& text) = 0;
    virtual void beep(int times) = 0;

    // A unit of the run has started: a connection, a statement of the steps,
    // a script file, a package entry. `number` of `total` counts the run's
    // units (both 0 for a connection, which is not counted); `text` says
    // what the unit is (unit_texts.h). Services that show no progress ignore it.
    virtual void unit_started(UnitKind kind, int number, int total, const std::string& text) {
        static_cast<void>(kind), static_cast<void>(number), static_cast<void>(total), static_cast<void>(text);
    }

    // For the engine. The run holds `count` units of `kind`: a read-only look
    // ahead once the marker has been read, corrected when the phase starts.
    void expect_units(UnitKind kind, int count) { units_.expect(kind, count); }
    // For the engine, once per unit as it starts: numbers it and tells unit_started.
    void start_unit(UnitKind kind, const std::string& text) {
        const int number = units_.start(kind);
        unit_started(kind, number, units_.total(), text);
    }
    // For a front end, before an action: the action counts its own units.
    void clear_units() { units_ = {}; }

protected:
    friend class BusyPointer;
    virtual void push_busy_pointer() = 0;
    virtual void restore_pointer() = 0;

    // For services that hand the pointer on to other services.
    static void push_busy_pointer_of(OperatorServices& services) { services.push_busy_pointer(); }
    static void restore_pointer_of(OperatorServices& services) { services.restore_pointer(); }

private:
    UnitCount units_;
};

// Shows the busy pointer for its lifetime and restores the previous one on
// every path out of the scope.
class BusyPointer {
public:
    explicit BusyPointer(OperatorServices& services) : services_(services) { services_.push_busy_pointer(); }
    ~BusyPointer() { services_.restore_pointer(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    OperatorServices& services_;
};
