#pragma once

#include "window/action_progress.h"
#include "window/action_runner.h"
#include "window/click_actions.h"
#include "window/controls.h"
#include "window/crossing_view.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class QCloseEvent;
class w_db_upgrade;

// The Qt face of w_db_upgrade and its view: builds the controls from the
// control table, shows the logic's control states and lists, and forwards
// clicks. Each control's objectName is its name in the system (st_8, cb_1, ...).
// Message boxes, beeps and the busy pointer go to `ops`.
//
// The actions run on a worker thread (window/action_runner.h); every call of
// the logic comes back to this window's thread as a blocking queued call, and
// the window keeps painting meanwhile. While one runs, st_status names its
// current unit and the seconds it has taken, and hpb_progress counts the units;
// once it has ended, st_status says how, in red over a red bar after a failure.
class MainWindow : public QWidget, public CrossingView {
public:
    MainWindow(OperatorServices& ops, ClickActions actions);
    // Waits for a running action to end, serving its calls meanwhile: its
    // worker may be waiting on this thread.
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Shows `w` and sends the clicks to it from now on. `w` must have this
    // window as its view; neither may be used once the other is gone.
    void attach(w_db_upgrade& w);
    w_db_upgrade& logic() { return *w_; }

    // Starts one action of the logic on the worker, unless one runs; the
    // window refuses to close until it has ended. Returns whether it started.
    bool run_action(const WindowAction& action);
    // ue_postopen, on the worker: while it connects, nothing has changed yet,
    // so closing the window ends the program at once.
    void run_postopen();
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
    void closeEvent(QCloseEvent* event) override;

private:
    void set_up_window();
    void create_controls();
    void connect_controls();
    void check_box_toggled(bool checked);
    void action_ended(const ActionEnd& end);
    void show_progress();
    QWidget* control(const char* name) const;

    ClickActions actions_;
    w_db_upgrade* w_ = nullptr;
    Controls shown_;  // the control states last shown, read without the logic while an action runs
    ActionProgress progress_;
    QTimer seconds_;  // redraws the status line while an action runs, as its seconds pass
    bool connecting_ = false;
    std::function<void()> end_program_;
    ActionRunner runner_;  // last: its worker ends before the rest goes
};
