#include "qt/main_window.h"

#include "qt/control_factory.h"
#include "qt/qt_text.h"
#include "window/control_table.h"
#include "window/w_db_upgrade.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QIcon>
#include <QListWidget>

namespace {

void show_all(const ListBox& model, QListWidget& view) {
    view.clear();
    for (const std::string& item : model.items()) view.addItem(to_qstring(item));
}

}  // namespace

MainWindow::MainWindow(OperatorServices& ops, ClickActions actions)
    : ForwardingView(ops), actions_(std::move(actions)) {
    set_up_window();
    create_controls();
    connect_controls();
}

void MainWindow::attach(w_db_upgrade& w) {
    w_ = &w;
    controls_changed(w.controls());
    list_reset(w.lb_1);
    list_reset(w.lb_2);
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
    connect(static_cast<QCheckBox*>(control("cbx_proc")), &QCheckBox::toggled, this, [this](bool checked) {
        if (w_ != nullptr) cbx_proc_toggled(*w_, checked);
    });
}

void MainWindow::controls_changed(const Controls& controls) {
    for (const FollowedControl& followed : followed_controls()) {
        const ControlState& state = controls.*followed.state;
        QWidget* widget = control(followed.name);
        widget->setVisible(state.visible);
        widget->setEnabled(state.enabled);
    }
    static_cast<QCheckBox*>(control("cbx_proc"))->setChecked(controls.cbx_proc_checked);
}

void MainWindow::line_inserted(const ListBox& list, int position, const std::string& text) {
    auto* view = static_cast<QListWidget*>(control(list.name().c_str()));
    view->insertItem(position - 1, to_qstring(text));
    if (list.name() != "lb_2") return;
    // The progress list fills during a long synchronous run. Its view lays out
    // new rows on a timer, which the running action would hold up; laid out
    // now, the next pass of events paints them, and the operator can watch.
    // User input is not processed then.
    view->doItemsLayout();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::list_reset(const ListBox& list) { show_all(list, *static_cast<QListWidget*>(control(list.name().c_str()))); }

QWidget* MainWindow::control(const char* name) const {
    return findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

void MainWindow::run_action(const WindowAction& action) {
    if (w_ != nullptr) runner_.run(*w_, action);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (runner_.running())
        event->ignore();
    else
        event->accept();
}
