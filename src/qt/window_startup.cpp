/*
 * Runs the open step, centres the window on its screen, shows it, and queues ue_postopen for the
 * event loop.
 */
#include "qt/window_startup.h"

#include "qt/main_window.h"
#include "window/window_open.h"

#include <QRect>
#include <QScreen>
#include <QTimer>

namespace {

void centre_on_screen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) return;
    // frameGeometry includes the title bar and border, so the whole frame is centred.
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

}  // namespace

void open_main_window(MainWindow& window, bool is_development_run) {
    open_window(window.logic(), is_development_run);
    centre_on_screen(window);
    window.show();
    QTimer::singleShot(0, &window, [&window] { window.run_postopen(); });
}
