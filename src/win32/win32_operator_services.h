#pragma once

#include "runtime/operator_services.h"

#include <windows.h>

#include <vector>

// The operator services of the window program: message boxes, the system
// beep and the busy pointer, on the thread that runs the window.
class Win32OperatorServices : public OperatorServices {
public:
    // Modal over the active window, information icon, one OK button.
    void message_box(const std::string& title, const std::string& text) override;
    void beep(int times) override;

protected:
    void push_busy_pointer() override;
    void restore_pointer() override;

private:
    std::vector<HCURSOR> saved_;  // the pointer before each busy stretch, innermost last
};
