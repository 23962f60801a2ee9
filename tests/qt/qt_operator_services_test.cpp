#include "qt/qt_operator_services.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>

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
            QVERIFY(QGuiApplication::overrideCursor() != nullptr);
        }
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }
};

QTEST_MAIN(QtOperatorServicesTest)
#include "qt_operator_services_test.moc"
