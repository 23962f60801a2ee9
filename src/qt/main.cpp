#include "qt/application.h"
#include "qt/font_fallbacks.h"
#include "qt/translation.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Qt takes its own options (-platform, ...) from the command line; the
    // program itself reads no argument.
    QApplication qt(argc, argv);
    install_font_fallbacks();
    install_qt_translation();
    db_upgrade_pos application;
    return application.run();
}
