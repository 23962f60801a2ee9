#pragma once

#include "runtime/list_box.h"
#include "runtime/operator_services.h"

struct Controls;

// Everything that goes from the window logic back to the screen: the
// operator services (message box, beep, busy pointer), every change of the
// two lists, and every change of the control states. A front end implements
// this one interface; the window holds it, and hands each subsystem only the
// part that it uses (OperatorServices&, a ListBox& that notifies the view).
class View : public OperatorServices, public ListObserver {
public:
    // After the logic changed the control states; `controls` is the new state.
    virtual void controls_changed(const Controls& controls) = 0;
};

// A view whose operator services are another object's, so that a front end
// adds only the lists and the controls, and a test can record the messages
// of a real front end instead of showing them.
class ForwardingView : public View {
public:
    explicit ForwardingView(OperatorServices& ops) : ops_(ops) {}

    void message_box(const std::string& title, const std::string& text) override { ops_.message_box(title, text); }
    void beep(int times) override { ops_.beep(times); }
    void unit_started(UnitKind kind, int number, int total, const std::string& text) override {
        ops_.unit_started(kind, number, total, text);
    }

protected:
    void push_busy_pointer() override { push_busy_pointer_of(ops_); }
    void restore_pointer() override { restore_pointer_of(ops_); }

private:
    OperatorServices& ops_;
};
