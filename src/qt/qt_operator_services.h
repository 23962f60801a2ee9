#pragma once

#include "runtime/operator_services.h"

// The operator services of the window program: Qt message boxes, the system
// beep and the application-wide busy pointer.
class QtOperatorServices : public OperatorServices {
public:
    // Modal over the active window, information icon, one OK button.
    void message_box(const std::string& title, const std::string& text) override;
    void beep(int times) override;

protected:
    void push_busy_pointer() override;
    void restore_pointer() override;
};
