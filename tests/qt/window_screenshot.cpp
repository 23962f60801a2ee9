// Draws the window with a few lines of progress into a PNG file:
//   window_screenshot FILE.png
// A normal run, as the operator sees it; DB_UPGRADE_DEV=1 for a development run.
#include "qt/font_fallbacks.h"
#include "qt/main_window.h"
#include "map_settings.h"
#include "recording_operator.h"
#include "runtime/codepage.h"
#include "scripted_session.h"
#include "window/w_db_upgrade.h"
#include "window/window_open.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_screenshot FILE.png\n");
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
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
