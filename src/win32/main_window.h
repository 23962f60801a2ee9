#pragma once

#include "win32/control_factory.h"
#include "win32/window_class.h"
#include "window/action_runner.h"
#include "window/click_actions.h"
#include "window/view.h"

#include <windows.h>

#include <vector>

class w_db_upgrade;

// The Win32 face of w_db_upgrade and its view: builds the fifteen controls
// from the control table, shows the logic's control states and lists, and
// forwards clicks. Each control's identifier is control_id() of its name
// (cb_1, lb_2, ...). Message boxes, beeps and the busy pointer go to `ops`.
class MainWindow : public ForwardingView, private MessageHandler {
public:
    // Creates the window and its controls, hidden.
    MainWindow(HINSTANCE instance, OperatorServices& ops, ClickActions actions);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Shows `w` and sends the clicks to it from now on. `w` must have this
    // window as its view; neither may be used once the other is gone.
    void attach(w_db_upgrade& w);
    w_db_upgrade& logic() { return *w_; }
    // Null once the window is destroyed.
    HWND handle() const { return window_; }

    // Posts ue_postopen: it runs after the messages already queued, the
    // window's first painting among them.
    void post_ue_postopen();

    // Runs one action of the logic on this thread, synchronously
    // (window/action_runner.h); the window refuses to close meanwhile.
    void run_action(const WindowAction& action);

    void line_inserted(const ListBox& list, int position, const std::string& text) override;
    void list_reset(const ListBox& list) override;
    void controls_changed(const Controls& controls) override;

private:
    LRESULT handle_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    void create_controls(const Scaling& scaling);
    // Places the controls and gives them their fonts at `scaling`.
    void lay_out(const Scaling& scaling);
    void clicked(int id);
    HWND control(const char* name) const;

    ClickActions actions_;
    w_db_upgrade* w_ = nullptr;
    ActionRunner runner_;
    std::vector<FontHandle> fonts_;  // outlive the controls, which the window destroys first
    HWND window_ = nullptr;
};
