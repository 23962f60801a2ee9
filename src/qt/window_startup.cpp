#include "qt/window_startup.h"

#include "qt/main_window.h"
#include "window/window_open.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRect>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

namespace {

// The window system maps a new window asynchronously; a bound keeps a window
// system that never reports it from holding up the start.
constexpr qint64 kDisplayWaitMs = 2000;

void centre_on_screen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

bool is_displayed(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle != nullptr && handle->isExposed();
}

void wait_until_displayed(QWidget& window) {
    QElapsedTimer waited;
    waited.start();
    while (!is_displayed(window) && waited.elapsed() < kDisplayWaitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(10);
    }
    window.repaint();
}

}  // namespace

void open_main_window(MainWindow& window, bool is_development_run) {
    open_window(window.logic(), is_development_run);
    centre_on_screen(window);
    window.show();
    QTimer::singleShot(0, &window, [&window] {
        window.run_action([&window](w_db_upgrade& w) {
            wait_until_displayed(window);
            ue_postopen(w);
        });
    });
}
