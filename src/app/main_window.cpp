#include "app/main_window.h"

#include "app/control_factory.h"
#include "app/control_table.h"
#include "app/list_binding.h"
#include "window/w_db_upgrade.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QIcon>
#include <QListWidget>

namespace {

// The controls whose state the logic changes, and where it keeps that state.
struct StateBinding {
    const char* name;
    ControlState Controls::*state;
};
constexpr StateBinding kFollowedControls[] = {
    {"cb_1", &Controls::cb_1},     {"cb_2", &Controls::cb_2},         {"cb_get", &Controls::cb_get},
    {"cb_put", &Controls::cb_put}, {"cbx_proc", &Controls::cbx_proc}, {"lb_1", &Controls::lb_1},
};

// Stays set for the lifetime of the guard, also when the action throws.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
};

}  // namespace

MainWindow::MainWindow(w_db_upgrade& w, ClickActions actions) : w_(w) {
    set_up_window();
    create_controls();
    connect_controls(std::move(actions));
    show_control_states();
    w_.on_controls_changed = [this] { show_control_states(); };
}

MainWindow::~MainWindow() {
    w_.on_controls_changed = nullptr;
    unbind_list(w_.lb_1);
    unbind_list(w_.lb_2);
}

void MainWindow::set_up_window() {
    const WindowSpec& spec = window_spec();
    // Title bar with system menu and close button, no minimize or maximize box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromUtf8(spec.title));
    // The program's own icon, the one that the Windows executables carry.
    setWindowIcon(QIcon(QStringLiteral(":/dbinstall.ico")));
    apply_colours(*this, Paint{Paint::Source::inherited, 0, 0, 0}, spec.background);
    // The border stays resizable, but nothing follows the size: the controls
    // keep their places, as the layout was drawn for this one size.
    resize(to_pixels(spec.width_units, spec.height_units));
}

void MainWindow::create_controls() {
    // Each new widget goes behind those created before it, so creating in the
    // table's front-to-back order yields the table's stacking order.
    for (const ControlSpec& spec : control_table()) create_control(spec, this)->lower();
}

void MainWindow::connect_controls(ClickActions actions) {
    const auto forward = [this](const char* name, WindowAction action) {
        connect(static_cast<QAbstractButton*>(control(name)), &QAbstractButton::clicked, this,
                [this, action = std::move(action)] { run_action(action); });
    };
    forward("cb_1", std::move(actions.cb_1));
    forward("cb_put", std::move(actions.cb_put));
    forward("cb_get", std::move(actions.cb_get));
    connect(static_cast<QAbstractButton*>(control("cb_2")), &QAbstractButton::clicked, this, &QWidget::close);
    connect(static_cast<QCheckBox*>(control("cbx_proc")), &QCheckBox::toggled, this,
            [this](bool checked) { w_.controls.cbx_proc_checked = checked; });

    bind_list(w_.lb_1, *static_cast<QListWidget*>(control("lb_1")), Repaint::later);
    bind_list(w_.lb_2, *static_cast<QListWidget*>(control("lb_2")), Repaint::at_once);
}

void MainWindow::show_control_states() {
    for (const StateBinding& binding : kFollowedControls) {
        const ControlState& state = w_.controls.*binding.state;
        QWidget* widget = control(binding.name);
        widget->setVisible(state.visible);
        widget->setEnabled(state.enabled);
    }
    static_cast<QCheckBox*>(control("cbx_proc"))->setChecked(w_.controls.cbx_proc_checked);
}

QWidget* MainWindow::control(const char* name) const {
    return findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

void MainWindow::run_action(const WindowAction& action) {
    if (!action || running_action_) return;
    const FlagGuard running(running_action_);
    action(w_);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (running_action_)
        event->ignore();
    else
        event->accept();
}
