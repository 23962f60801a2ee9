#pragma once

#include "win32/control_factory.h"
#include "win32/window_class.h"
#include "window/action_progress.h"
#include "window/action_runner.h"
#include "window/click_actions.h"
#include "window/controls.h"
#include "window/crossing_view.h"

#include <windows.h>

#include <functional>
#include <vector>

class w_db_upgrade;

// Sent to the main window, answers 1 while an action runs and 0 otherwise,
// so that a program that drives the window can tell when a click has ended.
inline constexpr UINT kActionRunningQuery = WM_APP + 2;

// The Win32 face of w_db_upgrade and its view: builds the controls from the
// control table, shows the logic's control states and lists, and forwards
// clicks. Each control's identifier is control_id() of its name (cb_1, lb_2,
// ...). Message boxes, beeps and the busy pointer go to `ops`.
//
// The actions run on a worker thread (window/action_runner.h). Every call of
// the logic comes to the window's thread by SendMessage, and only that way: a
// sent message overtakes posted ones, so posting some calls and sending
// others would reorder them. While one runs, st_status names its current unit
// and the seconds it has taken, and hpb_progress counts the units; once it
// has ended, st_status says how, in red over a bar in its error state after a
// failure.
class MainWindow : public CrossingView, private MessageHandler {
public:
    // Creates the window and its controls, hidden.
    MainWindow(HINSTANCE instance, OperatorServices& ops, ClickActions actions);
    // Waits for a running action to end, serving its calls meanwhile (its
    // worker may be waiting on this thread), then destroys the window.
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Shows `w` and sends the clicks to it from now on. `w` must have this
    // window as its view; neither may be used once the other is gone.
    void attach(w_db_upgrade& w);
    w_db_upgrade& logic() { return *w_; }
    // Null once the window is destroyed.
    HWND handle() const { return window_; }

    // Starts one action of the logic on the worker, unless one runs; the
    // window refuses to close until it has ended. Returns whether it started.
    bool run_action(const WindowAction& action);
    // Posts ue_postopen: it starts on the worker after the messages already
    // queued, the window's first painting among them. While it connects,
    // nothing has changed yet, so closing the window ends the program at once.
    void post_ue_postopen();
    bool action_running() const { return runner_.running(); }
    // What closing during the connection does; by default the process ends
    // there, as the worker cannot be stopped in the middle of the login.
    void set_program_end(std::function<void()> end) { end_program_ = std::move(end); }

    void cross(const std::function<void()>& call) override;

protected:
    void show_unit(UnitKind kind, int number, int total, const std::string& text) override;
    void show_line(const ListBox& list, int position, const std::string& text) override;
    void show_list(const ListBox& list) override;
    void show_controls(const Controls& controls) override;

private:
    LRESULT handle_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    void create_controls(const Scaling& scaling);
    // Places the controls and gives them their fonts at `scaling`.
    void lay_out(const Scaling& scaling);
    void clicked(int id);
    void check_box_clicked();
    void close_asked();
    void action_ended(const ActionEnd& end);
    void show_progress();
    HWND control(const char* name) const;

    ClickActions actions_;
    w_db_upgrade* w_ = nullptr;
    Controls shown_;  // the control states last shown, read without the logic while an action runs
    ActionProgress progress_;
    bool status_failed_ = false;  // st_status drawn in red
    bool connecting_ = false;
    std::function<void()> end_program_;
    std::vector<FontHandle> fonts_;  // outlive the controls, which the window destroys first
    HWND window_ = nullptr;
    DWORD thread_ = GetCurrentThreadId();
    ActionRunner runner_;  // last: its worker ends before the rest goes
};
