// Draws the window into PNG files:
//   window_screenshot FILE.png [RUNNING.png]
// FILE.png: the window with a few lines of progress, as the operator sees it
// after a run. RUNNING.png: the window in the middle of a run, an action on
// the worker at the 37th of 412 units, which has taken three seconds.
// A normal run; DB_UPGRADE_DEV=1 for a development run.
#include "qt/font_fallbacks.h"
#include "qt/main_window.h"
#include "map_settings.h"
#include "recording_operator.h"
#include "runtime/codepage.h"
#include "runtime/unit_texts.h"
#include "scripted_session.h"
#include "window/w_db_upgrade.h"
#include "window/window_open.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

bool save(MainWindow& window, const char* file) {
    if (window.grab().save(QString::fromLocal8Bit(file))) return true;
    std::fprintf(stderr, "cannot write %s\n", file);
    return false;
}

// The worker's side of the picture: 36 statements done, the 37th running.
void upgrade_under_way(w_db_upgrade& w) {
    for (const char* line : {"p_sale_day.sql", "p_sale_day.sql完成"}) w.lb_2.insert(1, to_ansi(line));
    w.view.expect_units(UnitKind::statement, 412);
    for (int i = 1; i <= 37; ++i) w.view.start_unit(UnitKind::statement, unit_text_statement("20170521", 12, 80));
    std::this_thread::sleep_for(std::chrono::milliseconds(3600));
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: window_screenshot FILE.png [RUNNING.png]\n");
        return 1;
    }
    install_font_fallbacks();
    Transcript transcript;
    ScriptedSession sqlca(transcript);
    RecordingOperator ops(transcript);
    MapSettings settings;
    MainWindow window(ops, {});
    w_db_upgrade w(sqlca, window, settings);
    window.attach(w);
    open_window(w, development_run());
    for (const char* line : {"p_sale_day.sql", "p_sale_day.sql完成", "tr_stock_move.sql", "tr_stock_move.sql完成"})
        w.lb_2.insert(1, to_ansi(line));
    window.show();
    if (!save(window, argv[1])) return 1;
    if (argc == 2) return 0;

    int status = 0;
    window.run_action(upgrade_under_way);
    QTimer::singleShot(3300, &window, [&] { status = save(window, argv[2]) ? 0 : 1; });
    QTimer::singleShot(3300, &window, [&] {
        QTimer* waiting = new QTimer(&window);
        QObject::connect(waiting, &QTimer::timeout, [&] {
            if (!window.action_running()) QApplication::quit();
        });
        waiting->start(50);
    });
    QApplication::exec();
    return status;
}
