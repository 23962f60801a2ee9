// Draws the window into PNG files:
//   window_screenshot FILE.png [RUNNING.png [FAILED.png]]
// FILE.png: the window with a few lines of progress, as the operator sees it
// after a run. RUNNING.png: the window in the middle of a run, an action on
// the worker at the 37th of 412 units, which has taken three seconds.
// FAILED.png: the window at the end of an upgrade whose installer refused
// two package entries.
// A normal run; DB_UPGRADE_DEV=1 for a development run.
#include "qt/font_fallbacks.h"
#include "qt/main_window.h"
#include "map_settings.h"
#include "recording_operator.h"
#include "runtime/codepage.h"
#include "runtime/unit_texts.h"
#include "scripted_session.h"
#include "window/action_end.h"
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
ActionEnd upgrade_under_way(w_db_upgrade& w) {
    for (const char* line : {"p_sale_day.sql", "p_sale_day.sql完成"}) w.lb_2.insert(1, to_ansi(line));
    w.view.expect_units(UnitKind::statement, 412);
    for (int i = 1; i <= 37; ++i) w.view.start_unit(UnitKind::statement, unit_text_statement("20170521", 12, 80));
    std::this_thread::sleep_for(std::chrono::milliseconds(3600));
    return {};
}

// Every statement done, two of the 40 package entries refused.
ActionEnd upgrade_with_entries_refused(w_db_upgrade& w) {
    w.view.expect_units(UnitKind::statement, 372);
    w.view.expect_units(UnitKind::entry, 40);
    for (int i = 1; i <= 372; ++i) w.view.start_unit(UnitKind::statement, unit_text_statement("20170521", 12, 80));
    for (int i = 1; i <= 40; ++i) w.view.start_unit(UnitKind::entry, unit_text_entry("pr_MS_sale.sql"));
    // As after every upgrade click that got past the lock.
    w.change_controls([](Controls& controls) { controls.cb_1.enabled = false; });
    UpgradeOutcome outcome;
    outcome.steps = StepsOutcome{};
    outcome.install = InstallOutcome::entries_rejected;
    return end_of_upgrade(outcome, 2);
}

// Runs `action` on the worker; once it has run for `after_ms`, saves the
// window into `file`, and returns once the action has ended.
bool save_during(MainWindow& window, const WindowAction& action, int after_ms, const char* file) {
    bool saved = false;
    window.run_action(action);
    QTimer::singleShot(after_ms, &window, [&] {
        saved = save(window, file);
        QTimer* waiting = new QTimer(&window);
        QObject::connect(waiting, &QTimer::timeout, [&window, waiting] {
            if (window.action_running()) return;
            waiting->deleteLater();
            QApplication::quit();
        });
        waiting->start(50);
    });
    QApplication::exec();
    return saved;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: window_screenshot FILE.png [RUNNING.png [FAILED.png]]\n");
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

    if (!save_during(window, upgrade_under_way, 3300, argv[2])) return 1;
    if (argc == 3) return 0;
    // The picture after the end: the action ends at once, the window shows its end within a moment.
    return save_during(window, upgrade_with_entries_refused, 500, argv[3]) ? 0 : 1;
}
