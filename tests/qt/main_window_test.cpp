/*
 * Tests the Qt MainWindow over the w_db_upgrade logic. It checks static look (texts, access keys,
 * frame, fonts, stacking and layout proportions) and live behaviour. Harness wires the window to
 * click actions that only record their names, so forwarding and control sync can be checked
 * without real work. RunHarness uses the real click actions and a HoldingSession that can block a
 * statement or the login, so the test can look at the window while the server is busy. Free
 * helpers find the status label st_status and the progress bar hpb_progress by object name, and
 * judge their colour and fill.
 */
#include "catalogue_lines.h"
#include "holding_session.h"
#include "map_settings.h"
#include "qt/font_fallbacks.h"
#include "qt/main_window.h"
#include "qt/window_startup.h"
#include "procpack/package_format.h"
#include "recording_operator.h"
#include "runtime/codepage.h"
#include "recording_view.h"
#include "scripted_session.h"
#include "statements.h"
#include "temp_dir.h"
#include "upgrade/step_catalogue.h"
#include "window/click_actions.h"
#include "window/w_db_upgrade.h"
#include "windowless_click.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTest>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

QString status_of(QWidget& window) {
    return window.findChild<QLabel*>(QStringLiteral("st_status"))->text();
}

// The bar is looked up by object name each time, so the helpers follow whatever the window
// currently holds.
QProgressBar* bar_of(QWidget& window) { return window.findChild<QProgressBar*>(QStringLiteral("hpb_progress")); }

// Shown in red: the line's text and the bar's fill, as the palette gives
// them and as the bar is drawn.
bool status_in_red(QWidget& window) {
    // Red means the label's WindowText palette colour is exactly Qt::red.
    return window.findChild<QLabel*>(QStringLiteral("st_status"))->palette().color(QPalette::WindowText) ==
           QColor(Qt::red);
}

// Checking the palette is not enough, because a style may ignore Highlight. The bar is also
// rendered, and at least one pixel must be strongly red: red above 200, green and blue below 80.
bool bar_in_red(QWidget& window) {
    QProgressBar* bar = bar_of(window);
    if (bar->palette().color(QPalette::Highlight) != QColor(Qt::red)) return false;
    const QImage drawn = bar->grab().toImage();
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            if (pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80) return true;
        }
    return false;
}

// maximum > 0 rules out busy mode, where the maximum is 0 and value equals minimum by default.
bool bar_empty(QWidget& window) {
    const QProgressBar* bar = bar_of(window);
    return bar->maximum() > 0 && bar->value() == bar->minimum();
}

bool bar_full(QWidget& window) {
    const QProgressBar* bar = bar_of(window);
    return bar->maximum() > 0 && bar->value() == bar->maximum();
}

// One window over doubles, as the application builds it over the real session.
struct Harness {
    Transcript transcript;
    ScriptedSession sqlca{transcript};
    RecordingOperator ops{transcript};
    MapSettings settings;
    std::vector<std::string> clicks;  // names of the click actions that ran
    // window is built before w, because w takes a reference to it. The constructor then attaches
    // w.
    MainWindow window{ops, recording_actions()};
    w_db_upgrade w{sqlca, window, settings};

    Harness() { window.attach(w); }

    // Each action records its button name. If it is invoked with a w_db_upgrade other than w, the
    // name gets a suffix, so a wrong target shows up in clicks. The three actions are passed in
    // the order cb_1, cb_put, cb_get.
    ClickActions recording_actions() {
        const auto record = [this](std::string name) {
            return [this, name](w_db_upgrade& called) {
                clicks.push_back(&called == &w ? name : name + " on another window");
                return ActionEnd{};
            };
        };
        return {record("cb_1"), record("cb_put"), record("cb_get")};
    }

    QWidget* control(const char* name) { return window.findChild<QWidget*>(QString::fromLatin1(name)); }
    QListWidget* list(const char* name) { return static_cast<QListWidget*>(control(name)); }

    // The start as the application runs it, including the posted connection.
    void open(bool is_development_run) {
        open_main_window(window, is_development_run);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!transcript.lines().empty());
        QTRY_VERIFY(!window.action_running());
    }
};

// One window over the real click actions and a session whose statement or
// login the test holds: an upgrade click from the last step, with neither
// script directory nor package, so that it ends in their messages.
struct RunHarness {
    Transcript transcript;
    HoldingSession sqlca{transcript};
    RecordingOperator ops{transcript};
    MapSettings settings;
    MainWindow window{ops, window_click_actions()};
    w_db_upgrade w{sqlca, window, settings};
    TempDir run_dir;

    // answer_upgrade prepares the session's answers. is_runpath points at an empty temporary
    // folder and PATH is unset, so an upgrade finds neither the script directory nor db.dat.
    RunHarness() {
        window.attach(w);
        answer_upgrade(sqlca);
        w.is_runpath = run_dir.path();
    }

    QWidget* control(const char* name) { return window.findChild<QWidget*>(QString::fromLatin1(name)); }
    QString status() { return status_of(window); }
    QProgressBar* bar() { return bar_of(window); }
};

// Counts Paint events on the watched object. Returning false lets each event through, so the
// widget still paints.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

// Only direct children that are currently visible are counted, and their names are sorted so the
// comparison ignores creation order.
QStringList visible_controls(Harness& h) {
    QStringList names;
    for (const QWidget* child : h.window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible()) names << child->objectName();
    return sorted(names);
}

const char* const kProcedure = "drop procedure pr_a\r\ngo\r\ncreate procedure pr_a\r\nas\r\nbegin\r\nselect 1\r\nend";

// Operator controls appear on every run. The maintenance controls are added only on a development
// run.
const QStringList kOperatorControls{"st_8", "st_7", "gb_1", "st_4", "st_3", "st_5",       "st_1",
                                    "st_2", "lb_2", "cb_1", "cb_2", "st_status", "hpb_progress"};
const QStringList kMaintenanceControls{"cbx_proc", "cb_get", "cb_put", "lb_1"};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { install_font_fallbacks(); }

    // In cbx_proc's text the doubled ampersand shows as a single one, so it defines no access key
    // (see key_of below).
    void shows_the_texts_of_its_controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("st_8") << "st_8" << "专卖店管理系统";
        QTest::newRow("st_4") << "st_4" << "更新日期：";
        QTest::newRow("st_3") << "st_3" << "2021-06-15";
        QTest::newRow("st_5") << "st_5" << "升级数据库之前，其他电脑不要进行业务操作，升级完后在重新进入软件";
        QTest::newRow("st_1") << "st_1" << "此程序把用户数据库升级到最新版本，并保留其原有数据。";
        QTest::newRow("st_2") << "st_2" << "运行本程序前，请先备份数据库！";
        QTest::newRow("cb_1") << "cb_1" << "数据库升级(&U)";
        QTest::newRow("cb_2") << "cb_2" << "退出(&E)";
        QTest::newRow("cb_get") << "cb_get" << "get";
        QTest::newRow("cb_put") << "cb_put" << "put";
        QTest::newRow("cbx_proc shows one ampersand") << "cbx_proc" << "Proc&&Trigger";
        QTest::newRow("st_7 is an empty panel") << "st_7" << "";
        QTest::newRow("gb_1 has no title") << "gb_1" << "";
    }
    void shows_the_texts_of_its_controls() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        Harness h;
        // Every control is read through its "text" property, so one row format covers labels,
        // buttons and the check box.
        QCOMPARE(h.control(name.toLatin1().constData())->property("text").toString(), text);
    }

    void gives_the_buttons_their_access_keys() {
        Harness h;
        const auto key_of = [&h](const char* name) {
            return QKeySequence::mnemonic(h.control(name)->property("text").toString());
        };
        // The mnemonic is the letter after a single ampersand: "&U" gives Alt+U.
        QCOMPARE(key_of("cb_1"), QKeySequence(Qt::ALT | Qt::Key_U));
        QCOMPARE(key_of("cb_2"), QKeySequence(Qt::ALT | Qt::Key_E));
        QVERIFY(key_of("cbx_proc").isEmpty());
    }

    // The icon must offer both 16 and 32 pixel sizes. The frame must have a close button but no
    // minimize or maximize button.
    void has_the_title_icon_and_frame_of_a_fixed_dialog_window() {
        Harness h;
        QCOMPARE(h.window.windowTitle(), QString("专卖店软件数据库升级"));
        // The program's own icon, the one in the Windows executables.
        const QList<QSize> icon_sizes = h.window.windowIcon().availableSizes();
        QVERIFY2(icon_sizes.contains(QSize(16, 16)) && icon_sizes.contains(QSize(32, 32)), "icon missing or unreadable");
        const Qt::WindowFlags flags = h.window.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(h.window.palette().color(QPalette::Window), QColor(206, 207, 206));
    }

    void shows_the_controls_of_the_run_data() {
        QTest::addColumn<bool>("development_run");
        QTest::addColumn<QStringList>("visible");
        QTest::newRow("normal run") << false << sorted(kOperatorControls);
        QTest::newRow("development run") << true << sorted(kOperatorControls + kMaintenanceControls);
    }
    void shows_the_controls_of_the_run() {
        QFETCH(bool, development_run);
        QFETCH(QStringList, visible);
        Harness h;
        h.open(development_run);
        QCOMPARE(visible_controls(h), visible);
        QVERIFY(static_cast<QCheckBox*>(h.control("cbx_proc"))->isChecked());
        // With the connection made and no work started, cbx_proc is checked, cb_1 is enabled, and
        // the status is empty and not red.
        QVERIFY(h.control("cb_1")->isEnabled());
        // Connected, and no work started yet.
        QCOMPARE(status_of(h.window), QString());
        QVERIFY(bar_empty(h.window));
        QVERIFY(!status_in_red(h.window));
    }

    // Nothing has been recorded right after open_main_window returns. The connect runs only once
    // the event loop turns, and it is the first recorded line.
    void connects_only_once_the_window_is_shown() {
        Harness h;
        open_main_window(h.window, false);
        QVERIFY(h.window.isVisible());
        QVERIFY(h.transcript.lines().empty());
        QTRY_VERIFY(!h.transcript.lines().empty());
        QCOMPARE(h.transcript.lines().front(), std::string("connect"));
    }

    // A refused login records a beep and two message boxes. cb_1 ends disabled while cb_2 stays
    // usable, and the status line turns red. The bar stays empty, but its highlight is already set
    // to red.
    void failed_connection_shows_both_messages_disables_the_upgrade_button_and_says_so_in_red() {
        Harness h;
        h.sqlca.refuse_connect("refused");
        h.open(false);
        QTRY_VERIFY(!h.control("cb_1")->isEnabled());
        QCOMPARE(h.transcript.lines(),
                 std::vector<std::string>({"connect", "beep",
                                           "msgbox [Corvane商业管理软件] 不能连接到数据库！(错误信息：refused)",
                                           "msgbox [Corvane商业管理软件] 不能连接到数据库"}));
        QVERIFY(h.control("cb_2")->isEnabled());
        QCOMPARE(status_of(h.window), QString("不能连接到数据库"));
        QVERIFY(status_in_red(h.window));
        QVERIFY(bar_empty(h.window));  // no work started
        QCOMPARE(bar_of(h.window)->palette().color(QPalette::Highlight), QColor(Qt::red));
    }

    void forwards_each_button_to_its_action_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("upgrade") << "cb_1";
        QTest::newRow("install procedures") << "cb_put";
        QTest::newRow("build package") << "cb_get";
    }
    // Exactly one action runs, it carries the button's own name, and it was called on w.
    void forwards_each_button_to_its_action() {
        QFETCH(QString, button);
        Harness h;
        h.open(/*is_development_run=*/true);
        QTest::mouseClick(h.control(button.toLatin1().constData()), Qt::LeftButton);
        QTRY_VERIFY(!h.window.action_running());
        QCOMPARE(h.clicks, std::vector<std::string>{button.toStdString()});
    }

    void exit_button_closes_the_window() {
        Harness h;
        h.open(false);
        QTest::mouseClick(h.control("cb_2"), Qt::LeftButton);
        // Closing happens inside the click, so no wait is needed.
        QVERIFY(!h.window.isVisible());
    }

    // While the server works on one statement the window paints, counts the
    // seconds and refuses to close, saying why; released, the click ends as
    // without a window, and the window says in red what it could not do.
    void keeps_painting_and_counting_while_a_statement_runs() {
        RunHarness h;
        const auto [held, statements_of_step] = last_step_statements();
        h.sqlca.hold(held);
        h.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.window));
        PaintCounter paints;
        h.control("st_status")->installEventFilter(&paints);
        QTest::mouseClick(h.control("cb_1"), Qt::LeftButton);
        // A zero wait just polls; QTRY repeats it until the session is blocked on the held
        // statement.
        QTRY_VERIFY(h.sqlca.wait_until_holding(std::chrono::milliseconds(0)));
        const QString unit = QString("升级步骤 %1：第 1/%2 条语句")
                                .arg(QString::fromStdString(std::string(shipped_catalogue().final_marker())))
                                .arg(statements_of_step);
        QCOMPARE(h.status(), unit);
        // The count is reset after the first status text, so paints > 0 proves the window kept
        // painting while the statement was held.
        paints.paints = 0;
        // Each elapsed-seconds suffix gets up to 3000 ms to appear.
        QTRY_COMPARE_WITH_TIMEOUT(h.status(), unit + "（已用 1 秒）", 3000);
        QTRY_COMPARE_WITH_TIMEOUT(h.status(), unit + "（已用 2 秒）", 3000);
        QVERIFY(paints.paints > 0);
        QCOMPARE(h.bar()->value(), 1);
        QCOMPARE(h.bar()->maximum(), statements_of_step);
        // Closing during the held statement is refused and the status line explains why, without
        // turning red.
        QVERIFY(!h.window.close());
        QVERIFY(h.window.isVisible());
        QCOMPARE(h.status(), QString("正在升级，请等待完成后再退出。"));
        QVERIFY(!status_in_red(h.window));

        h.sqlca.release();
        QTRY_VERIFY(!h.window.action_running());
        // Once released, the record must equal transcript_without_a_window(), so the window adds
        // nothing to the run's side effects.
        QCOMPARE(h.transcript.lines(), transcript_without_a_window());
        QCOMPARE(h.status(), QString("升级未全部完成：找不到脚本目录，没有 db.dat"));
        QVERIFY(status_in_red(h.window));
        QVERIFY(bar_full(h.window));  // every statement ran; what failed came after
        QVERIFY(bar_in_red(h.window));
        QVERIFY(h.window.close());
    }

    // Every script and entry went through: the window's own colours.
    void a_whole_upgrade_ends_saying_so_over_a_full_bar() {
        RunHarness h;
        TempDir install_dir;
        install_dir.write("32k/a.sql", "print 'a'\r\nGO\r\n");
        h.settings.values["PATH"] = to_ansi(install_dir.path().string());
        h.run_dir.write("db.dat", write_package({{"pr_MS_a.sql", kProcedure}}));
        h.window.show();
        QTest::mouseClick(h.control("cb_1"), Qt::LeftButton);
        QTRY_VERIFY(!h.window.action_running());
        QCOMPARE(h.status(), QString("升级完成"));
        QVERIFY(!status_in_red(h.window));
        QVERIFY(bar_full(h.window));
        QCOMPARE(h.bar()->palette().color(QPalette::Highlight), h.window.palette().color(QPalette::Highlight));
    }

    // Nothing has changed while the window logs in, and a login may take
    // its whole timeout: the exit button ends the program there.
    void exit_button_ends_the_program_during_the_connect_on_open() {
        RunHarness h;
        h.sqlca.hold_connect();
        bool ended = false;
        h.window.set_program_end([&] { ended = true; });
        open_main_window(h.window, false);
        QTRY_VERIFY(h.sqlca.wait_until_holding(std::chrono::milliseconds(0)));
        QVERIFY(h.bar()->maximum() == 0);  // busy
        QCOMPARE(h.status(), QString("正在连接数据库 shop（数据库 pos）"));
        QTest::mouseClick(h.control("cb_2"), Qt::LeftButton);
        QVERIFY(ended);
        h.sqlca.release();
        QTRY_VERIFY(!h.window.action_running());
    }

    // Changes made through change_controls show up on the widgets at once, with no wait.
    void follows_control_states_set_by_the_logic() {
        Harness h;
        h.open(true);
        h.w.change_controls([](Controls& controls) {
            controls.cb_put.enabled = false;
            controls.lb_1.visible = false;
            controls.cbx_proc_checked = false;
        });
        QVERIFY(!h.control("cb_put")->isEnabled());
        QVERIFY(!h.control("lb_1")->isVisible());
        QVERIFY(!static_cast<QCheckBox*>(h.control("cbx_proc"))->isChecked());
    }

    // cbx_proc starts out checked, so one click unticks it, and the logic's state reflects that
    // immediately.
    void ticking_the_check_box_tells_the_logic() {
        Harness h;
        h.open(true);
        static_cast<QCheckBox*>(h.control("cbx_proc"))->click();
        QVERIFY(!h.w.controls().cbx_proc_checked);
    }

    // The second insert at position 1 lands above the first, so row 0 holds the newest line.
    void progress_lines_appear_at_the_top_of_lb_2() {
        Harness h;
        h.open(false);
        h.w.lb_2.insert(1, to_ansi("p_sale.sql"));
        h.w.lb_2.insert(1, to_ansi("p_sale.sql完成"));
        QCOMPARE(h.list("lb_2")->count(), 2);
        QCOMPARE(h.list("lb_2")->item(0)->text(), QString("p_sale.sql完成"));
        QCOMPARE(h.list("lb_2")->item(1)->text(), QString("p_sale.sql"));
    }

    // The listing removes "old", keeps only *.sql files, and orders A_proc before b_proc
    // regardless of case.
    void directory_listing_replaces_the_items_of_lb_1() {
        Harness h;
        TempDir scripts;
        scripts.write("b_proc.sql", "");
        scripts.write("A_proc.sql", "");
        scripts.write("notes.txt", "");
        h.w.lb_1.insert(1, "old");
        h.w.lb_1.fill_from_directory(scripts.path(), "*.sql");
        QListWidget* lb_1 = h.list("lb_1");
        QCOMPARE(lb_1->count(), 2);
        QCOMPARE(lb_1->item(0)->text(), QString("A_proc.sql"));
        QCOMPARE(lb_1->item(1)->text(), QString("b_proc.sql"));
    }

    void stacks_the_controls_in_list_order() {
        Harness h;
        QStringList bottom_to_top;
        // Prepending reverses the child order, so hpb_progress, the first child in that order,
        // ends up last in the expected list.
        for (const QWidget* child : h.window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            bottom_to_top.prepend(child->objectName());
        QCOMPARE(bottom_to_top, QStringList({"lb_2", "st_5", "st_4", "st_8", "st_7", "cbx_proc", "lb_1", "cb_put",
                                             "cb_get", "st_3", "st_2", "st_1", "cb_2", "cb_1", "gb_1", "st_status",
                                             "hpb_progress"}));
    }

    // Layout units are not square, so each axis has its own factor; a control
    // keeps its share of the window's width and height.
    void keeps_the_proportions_of_the_layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("units");
        QTest::newRow("lb_2") << "lb_2" << QRect(23, 1136, 2190, 476);
        QTest::newRow("st_8") << "st_8" << QRect(32, 88, 2171, 164);
        QTest::newRow("cb_2") << "cb_2" << QRect(1335, 1744, 439, 96);
        QTest::newRow("cbx_proc") << "cbx_proc" << QRect(663, 768, 466, 76);
    }
    void keeps_the_proportions_of_the_layout() {
        QFETCH(QString, name);
        QFETCH(QRect, units);
        Harness h;
        const QRect pixels = h.control(name.toLatin1().constData())->geometry();
        // Units map to pixels with a separate factor per axis: width/2313 across and height/2024
        // down. For a window 771 pixels wide, lb_2's x of 23 units gives 7.67, so a geometry x of
        // 7 or 8 passes the 1-pixel tolerance.
        const double across = h.window.width() / 2313.0;
        const double down = h.window.height() / 2024.0;
        QVERIFY(std::abs(pixels.x() - units.x() * across) <= 1.0);
        QVERIFY(std::abs(pixels.width() - units.width() * across) <= 1.0);
        QVERIFY(std::abs(pixels.y() - units.y() * down) <= 1.0);
        QVERIFY(std::abs(pixels.height() - units.height() * down) <= 1.0);
    }

    void renders_chinese_texts_in_a_face_that_has_the_glyphs_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("banner") << "st_8";
        QTest::newRow("notice") << "st_5";
        QTest::newRow("button") << "cb_1";
    }
    // Every character must have a glyph in the control's own font; the failure message names the
    // family that lacks it. The fallbacks come from install_font_fallbacks in initTestCase.
    void renders_chinese_texts_in_a_face_that_has_the_glyphs() {
        QFETCH(QString, name);
        Harness h;
        const QWidget* control = h.control(name.toLatin1().constData());
        const QFontMetrics metrics(control->font());
        const QString text = control->property("text").toString();
        for (const QChar c : text)
            QVERIFY2(metrics.inFont(c), qPrintable(QString("no glyph for %1 in %2").arg(c).arg(QFontInfo(control->font()).family())));
    }

    // The banner and the date get their own fonts, while cb_1 keeps the application default for
    // its widget class.
    void sets_the_fonts_of_the_table() {
        Harness h;
        const QFont banner = h.control("st_8")->font();
        QCOMPARE(banner.family(), QString("隶书"));
        QCOMPARE(banner.pointSize(), 28);
        const QFont date = h.control("st_3")->font();
        QVERIFY(date.bold() && date.underline());
        const QFont check_box = h.control("cbx_proc")->font();
        QVERIFY(check_box.bold() && check_box.pointSize() == 9);
        QCOMPARE(h.control("cb_1")->font(), QApplication::font(h.control("cb_1")));
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot. The .moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
