#include "qt/application.h"
#include "qt/font_fallbacks.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Qt takes its own options (-platform, ...) from the command line; the
    // program itself reads no argument.
    QApplication qt(argc, argv);
    install_font_fallbacks();
    db_upgrade_pos application;
    return application.run();
}
