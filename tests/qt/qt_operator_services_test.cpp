/*
 * Checks QtOperatorServices under a QTEST_MAIN application. It tests that the BusyPointer guard
 * sets the wait cursor and how nested guards leave it. It also tests that a message box given
 * codepage-encoded text shows that text, with the OK button in Qt's Chinese.
 */
#include "qt/qt_operator_services.h"
#include "qt/translation.h"
#include "runtime/codepage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class QtOperatorServicesTest : public QObject {
    Q_OBJECT

private slots:
    void busy_pointer_lasts_for_the_guard_and_nests() {
        QtOperatorServices ops;
        {
            const BusyPointer outer(ops);
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                const BusyPointer inner(ops);
            }
            // The inner guard's end must not remove the cursor that the outer guard still holds.
            QVERIFY(QGuiApplication::overrideCursor() != nullptr);
        }
        // Once both guards are gone, no override cursor remains.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    // The box's own button reads as on Windows once Qt's Chinese is loaded.
    void message_box_speaks_chinese() {
        QVERIFY2(install_qt_translation(), "qtbase_zh_CN.qm not found in Qt's translations directory");
        QString button_text;
        QString box_text;
        // The box is modal: read it and close it from the event loop it runs.
        QTimer closer;
        closer.setInterval(20);
        connect(&closer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Ticks that come before the box opens find no modal widget and wait for the next
            // tick.
            if (box == nullptr) return;
            box_text = box->text();
            button_text = box->button(QMessageBox::Ok)->text();
            box->accept();
        });
        closer.start();
        // Backstop: after five seconds any modal widget is closed, so a box the poller missed
        // cannot hang the test.
        QTimer::singleShot(5000, [] {
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
        });
        QtOperatorServices ops;
        // The title and text go in the ANSI codepage, and the box must show them decoded back.
        ops.message_box(to_ansi("提示"), to_ansi("存储过程重建成功"));
        QCOMPARE(box_text, QString("存储过程重建成功"));
        QCOMPARE(button_text, QString("确定"));
    }
};

QTEST_MAIN(QtOperatorServicesTest)
#include "qt_operator_services_test.moc"
