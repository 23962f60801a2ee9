/*
 * Records each message box, inserted line and list reset with the recorder before forwarding it to
 * the shown view, so the record always comes before the display.
 */
#include "report/reporting_view.h"

#include "report/report_recorder.h"

void ReportingView::message_box(const std::string& title, const std::string& text) {
    recorder_.message(title, text);
    ForwardingView::message_box(title, text);
}

void ReportingView::line_inserted(const ListBox& list, int position, const std::string& text) {
    recorder_.line_inserted(list, text);
    shown_.line_inserted(list, position, text);
}

void ReportingView::list_reset(const ListBox& list) {
    recorder_.list_reset(list);
    shown_.list_reset(list);
}
