#pragma once

#include "runtime/list_box.h"
#include "runtime/session.h"
#include "runtime/settings.h"
#include "upgrade/step_catalogue.h"
#include "window/controls.h"
#include "window/view.h"

#include <filesystem>
#include <functional>
#include <string>

// The main window as the logic sees it: its instance variables, the state of
// its controls, its two lists and the services it works through. The window
// functions and click actions (window/window_functions.h, window/click_actions.h)
// take it and hand each subsystem the members that it uses. Each front end
// and the `dbupgrade` command hold one, with themselves as the view.
class w_db_upgrade {
public:
    // `view` follows both lists and the controls from here on; every
    // reference must outlive the window. The upgrade runs `steps`.
    w_db_upgrade(Session& session, View& view, const Settings& store,
                 const StepCatalogue& steps = shipped_catalogue());
    // The same window working on another session (the dry run): instance
    // variables, control states and list items copied, view and settings shared.
    w_db_upgrade(const w_db_upgrade& open, Session& session);
    w_db_upgrade& operator=(const w_db_upgrade&) = delete;

    Session& sqlca;
    View& view;
    const Settings& settings;
    const StepCatalogue& catalogue;  // the upgrade steps that the upgrade button runs and verify checks

    ListBox lb_1{"lb_1"};  // scratch list of script files
    ListBox lb_2{"lb_2"};  // progress list

    // The run directory: the current directory when the window opened.
    // "db.dat" is looked up and written there.
    std::filesystem::path is_runpath;
    bool ib_kelvoran = false;
    std::string is_kelvoran;

    const Controls& controls() const { return controls_; }
    // The one way to change the controls: applies `change`, then tells the view.
    void change_controls(const std::function<void(Controls&)>& change);

private:
    Controls controls_;
};
