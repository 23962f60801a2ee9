#pragma once

#include <string>

// What the logic asks of the person at the screen. Titles and texts are ANSI
// (GBK) bytes; each implementation converts them at its own edge.
class OperatorServices {
public:
    virtual ~OperatorServices() = default;

    // Modal: returns once the operator has closed it (information icon, OK).
    virtual void message_box(const std::string& title, const std::string& text) = 0;
    virtual void beep(int times) = 0;

protected:
    friend class BusyPointer;
    virtual void push_busy_pointer() = 0;
    virtual void restore_pointer() = 0;

    // For services that hand the pointer on to other services.
    static void push_busy_pointer_of(OperatorServices& services) { services.push_busy_pointer(); }
    static void restore_pointer_of(OperatorServices& services) { services.restore_pointer(); }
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
