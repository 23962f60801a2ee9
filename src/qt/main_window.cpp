#include "qt/main_window.h"

#include "qt/control_factory.h"
#include "qt/qt_text.h"
#include "window/control_table.h"
#include "window/w_db_upgrade.h"
#include "window/window_open.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QPalette>
#include <QProgressBar>
#include <QThread>

#include <cstdlib>

namespace {

void show_all(const ListBox& model, QListWidget& view) {
    view.clear();
    for (const std::string& item : model.items()) view.addItem(to_qstring(item));
}

// A failure shows in red: the status line's text, the bar's fill. Otherwise
// the colour is the window's own again.
void show_failure(QWidget& widget, QPalette::ColorRole role, bool failed) {
    QPalette palette = widget.palette();
    palette.setColor(role, failed ? QColor(Qt::red) : widget.parentWidget()->palette().color(role));
    widget.setPalette(palette);
}

}  // namespace

MainWindow::MainWindow(OperatorServices& ops, ClickActions actions)
    : CrossingView(ops),
      actions_(std::move(actions)),
      end_program_([] { std::_Exit(0); }),
      runner_([this](const std::function<void()>& call) { cross(call); }) {
    set_up_window();
    create_controls();
    connect_controls();
    // A unit starts at any moment: looking four times a second shows each
    // of its seconds within a quarter of one.
    seconds_.setInterval(250);
    connect(&seconds_, &QTimer::timeout, this, [this] { show_progress(); });
}

MainWindow::~MainWindow() {
    while (runner_.running()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void MainWindow::attach(w_db_upgrade& w) {
    w_ = &w;
    show_controls(w.controls());
    show_list(w.lb_1);
    show_list(w.lb_2);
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
    const PixelSize size = to_pixels(spec.width_units, spec.height_units);
    resize(size.width, size.height);
}

void MainWindow::create_controls() {
    // Each new widget goes behind those created before it, so creating in the
    // table's front-to-back order yields the table's stacking order.
    for (const ControlSpec& spec : control_table()) create_control(spec, this)->lower();
}

void MainWindow::connect_controls() {
    for (const ControlSpec& spec : control_table()) {
        const WindowAction* action = actions_.action_for(spec.name);
        if (action == nullptr) continue;
        connect(static_cast<QAbstractButton*>(control(spec.name)), &QAbstractButton::clicked, this,
                [this, action] { run_action(*action); });
    }
    connect(static_cast<QAbstractButton*>(control("cb_2")), &QAbstractButton::clicked, this, &QWidget::close);
    connect(static_cast<QCheckBox*>(control("cbx_proc")), &QCheckBox::toggled, this,
            [this](bool checked) { check_box_toggled(checked); });
}

// While an action runs the logic is the worker's: a tick would change what
// the running click reads, so the box goes back to what the logic holds.
void MainWindow::check_box_toggled(bool checked) {
    if (w_ == nullptr || checked == shown_.cbx_proc_checked) return;
    if (runner_.running())
        static_cast<QCheckBox*>(control("cbx_proc"))->setChecked(shown_.cbx_proc_checked);
    else
        cbx_proc_toggled(*w_, checked);
}

void MainWindow::cross(const std::function<void()>& call) {
    if (QThread::currentThread() == thread())
        call();
    else
        QMetaObject::invokeMethod(this, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

void MainWindow::show_controls(const Controls& controls) {
    shown_ = controls;
    for (const FollowedControl& followed : followed_controls()) {
        const ControlState& state = controls.*followed.state;
        QWidget* widget = control(followed.name);
        widget->setVisible(state.visible);
        widget->setEnabled(state.enabled);
    }
    static_cast<QCheckBox*>(control("cbx_proc"))->setChecked(controls.cbx_proc_checked);
}

void MainWindow::show_line(const ListBox& list, int position, const std::string& text) {
    static_cast<QListWidget*>(control(list.name().c_str()))->insertItem(position - 1, to_qstring(text));
}

void MainWindow::show_list(const ListBox& list) {
    show_all(list, *static_cast<QListWidget*>(control(list.name().c_str())));
}

void MainWindow::show_unit(UnitKind kind, int number, int total, const std::string& text) {
    progress_.unit_started(kind, number, total, text);
    show_progress();
}

void MainWindow::show_progress() {
    auto* status = static_cast<QLabel*>(control("st_status"));
    status->setText(to_qstring(progress_.status_line()));
    show_failure(*status, QPalette::WindowText, progress_.failed());
    auto* bar = static_cast<QProgressBar*>(control("hpb_progress"));
    bar->setRange(0, progress_.total());
    bar->setValue(progress_.number());
    show_failure(*bar, QPalette::Highlight, progress_.failed());
}

QWidget* MainWindow::control(const char* name) const {
    return findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

bool MainWindow::run_action(const WindowAction& action) {
    if (w_ == nullptr || !action || runner_.running()) return false;
    clear_units();
    progress_.action_started();
    show_progress();
    seconds_.start();
    return runner_.start(*w_, action, [this](const ActionEnd& end) { action_ended(end); });
}

void MainWindow::run_postopen() { connecting_ = run_action(connect_on_open); }

void MainWindow::action_ended(const ActionEnd& end) {
    connecting_ = false;
    seconds_.stop();
    progress_.action_ended(end);
    show_progress();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (connecting_) end_program_();
    if (!runner_.running()) {
        event->accept();
        return;
    }
    event->ignore();
    progress_.close_refused();
    show_progress();
}
