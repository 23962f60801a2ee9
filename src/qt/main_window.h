#pragma once

#include "window/click_actions.h"
#include "window/view.h"

#include <QWidget>

class QCloseEvent;
class w_db_upgrade;

// The Qt face of w_db_upgrade and its view: builds the fifteen controls from
// the control table, shows the logic's control states and lists, and forwards
// clicks. Each control's objectName is its name in the system (st_8, cb_1, ...).
// Message boxes, beeps and the busy pointer go to `ops`.
class MainWindow : public QWidget, public ForwardingView {
public:
    MainWindow(OperatorServices& ops, ClickActions actions);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Shows `w` and sends the clicks to it from now on. `w` must have this
    // window as its view; neither may be used once the other is gone.
    void attach(w_db_upgrade& w);
    w_db_upgrade& logic() { return *w_; }

    // Runs one action of the logic on this thread. The window refuses to close
    // meanwhile: the action is still working on the session and the lists, and
    // its later messages would appear without a window.
    void run_action(const WindowAction& action);

    void line_inserted(const ListBox& list, int position, const std::string& text) override;
    void list_reset(const ListBox& list) override;
    void controls_changed(const Controls& controls) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void set_up_window();
    void create_controls();
    void connect_controls();
    QWidget* control(const char* name) const;

    ClickActions actions_;
    w_db_upgrade* w_ = nullptr;
    bool running_action_ = false;
};
