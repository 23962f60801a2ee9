#pragma once

#include "recording_operator.h"
#include "window/controls.h"
#include "window/view.h"

#include <string>
#include <vector>

// The view double. Message boxes, beeps and the pointer are recorded into the
// transcript as RecordingOperator records them; list changes and control
// changes are kept apart, so that a transcript holds what the operator is
// asked and a test can still check what the screen was told.
class RecordingView : public ForwardingView {
public:
    explicit RecordingView(Transcript& transcript) : ForwardingView(operator_), operator_(transcript) {}

    void line_inserted(const ListBox& list, int position, const std::string& text) override;
    void list_reset(const ListBox& list) override;
    void controls_changed(const Controls& controls) override;

    // The units started, as RecordingOperator keeps them.
    const std::vector<std::string>& units() const { return operator_.units; }

    int controls_changes = 0;
    Controls last_controls;
    // "<list> <position>: <text>" and "<list> reset", UTF-8, in order.
    std::vector<std::string> list_changes;

private:
    RecordingOperator operator_;
};
