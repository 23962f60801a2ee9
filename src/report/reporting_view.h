#pragma once

#include "window/view.h"

class ReportRecorder;

// A view that tells the recorder of every message box and every change of
// the lists, and hands everything on to the view that shows it.
class ReportingView : public ForwardingView {
public:
    // Both references must outlive it.
    ReportingView(View& shown, ReportRecorder& recorder) : ForwardingView(shown), shown_(shown), recorder_(recorder) {}

    void message_box(const std::string& title, const std::string& text) override;
    void line_inserted(const ListBox& list, int position, const std::string& text) override;
    void list_reset(const ListBox& list) override;
    void controls_changed(const Controls& controls) override { shown_.controls_changed(controls); }

private:
    View& shown_;
    ReportRecorder& recorder_;
};
