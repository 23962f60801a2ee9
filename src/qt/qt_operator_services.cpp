#include "qt/qt_operator_services.h"

#include "qt/qt_text.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

void QtOperatorServices::message_box(const std::string& title, const std::string& text) {
    // A message during a busy stretch still gets the ordinary pointer, so the
    // operator can see that it waits for the OK.
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    if (busy) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    QMessageBox box(QMessageBox::Information, to_qstring(title), to_qstring(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
    if (busy) QGuiApplication::restoreOverrideCursor();
}

void QtOperatorServices::beep(int times) {
    for (int i = 0; i < times; ++i) QApplication::beep();
}

void QtOperatorServices::push_busy_pointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

void QtOperatorServices::restore_pointer() { QGuiApplication::restoreOverrideCursor(); }
