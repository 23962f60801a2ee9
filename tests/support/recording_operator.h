#pragma once

#include "runtime/operator_services.h"
#include "transcript.h"

#include <string>
#include <vector>

// Records, as UTF-8 lines:  msgbox [title] text / beep / pointer: busy / pointer: restored
// The units started go apart, so that the transcripts stay what the operator
// is asked: "<number>/<total> <text>" each, UTF-8.
class RecordingOperator : public OperatorServices {
public:
    explicit RecordingOperator(Transcript& transcript) : transcript_(transcript) {}

    void message_box(const std::string& title, const std::string& text) override;
    void beep(int times) override;
    void unit_started(UnitKind kind, int number, int total, const std::string& text) override;

    std::vector<std::string> units;

protected:
    void push_busy_pointer() override;
    void restore_pointer() override;

private:
    Transcript& transcript_;
};
