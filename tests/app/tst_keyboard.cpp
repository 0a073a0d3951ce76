// The main window and the windows it opens, by keyboard alone: Enter and
// Esc, typing a time into every time field, and stopping a service from the
// status labels.

#include "MainWindowFixture.h"
#include "shutdown/ShutdownService.h"
#include "ui/ClickLabel.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The open window of that form name, wherever it hangs.
QWidget* openWindow(const QString& name)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->objectName() == name && w->isVisible())
            return w;
    }
    return nullptr;
}

struct Keyboard : MainWindowFixture {
    Keyboard() : MainWindowFixture(QTime(22, 0, 0))
    {
        window().show();
        window().activateWindow();
    }
    // Opens a window with the main window's button, as a user would.
    QWidget* open(const QString& opener, const QString& name)
    {
        child<QPushButton>(opener)->click();
        QWidget* w = openWindow(name);
        if (!w)
            return nullptr;
        w->activateWindow();
        return QTest::qWaitForWindowActive(w) ? w : nullptr;
    }
};

// Types the text the way an X11 keyboard with a US layout sends it: the
// colon is Shift+semicolon, with the Shift press and release of their own.
void typeWithShift(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        if (c != u':') {
            QTest::keyClick(field, c.toLatin1());
            continue;
        }
        QTest::sendKeyEvent(QTest::Press, field, Qt::Key_Shift, QString(), Qt::ShiftModifier);
        QTest::sendKeyEvent(QTest::Press, field, Qt::Key_Colon, u":"_s, Qt::ShiftModifier);
        QTest::sendKeyEvent(QTest::Release, field, Qt::Key_Colon, u":"_s, Qt::ShiftModifier);
        QTest::sendKeyEvent(QTest::Release, field, Qt::Key_Shift, QString(), Qt::NoModifier);
    }
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void enterAndEsc_data();
    void enterAndEsc();
    void escOnTheMainWindowGoesToTheTray();
    void typedTimes_data();
    void typedTimes();
    void statusLabels_data();
    void statusLabels();
    void statusLabelStopsTheRealCountdown();
};

void TestKeyboard::enterAndEsc_data()
{
    // Enter on the focused button presses it (here one that leaves the
    // window open), Esc then closes the window as its close box does.
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::newRow("定时关机设置") << u"CmdShut"_s << u"FrmShut"_s << u"Command2"_s;
    QTest::newRow("定时提醒设置") << u"CmdPromt"_s << u"FrmPromt"_s << u"Command2"_s;
    QTest::newRow("时段关机设置") << u"CmdForbid"_s << u"FrmPart"_s << u"Command2"_s;
    QTest::newRow("定时启动设置") << u"CmdRun"_s << u"FrmRun"_s << u"Command3"_s;
    QTest::newRow("倒计时器") << u"CmdCount"_s << u"FrmTimeing"_s << u"Command3"_s;
}

void TestKeyboard::enterAndEsc()
{
    QFETCH(QString, opener);
    QFETCH(QString, window);
    QFETCH(QString, button);
    Keyboard k;
    QVERIFY(QTest::qWaitForWindowActive(&k.window()));

    // Enter on the main window's focused button opens the window.
    auto* open = k.child<QPushButton>(opener);
    open->setFocus(Qt::TabFocusReason);
    QTest::keyClick(open, Qt::Key_Return);
    QPointer<QWidget> w = openWindow(window);
    QVERIFY2(w, "Enter on the main window's button opened nothing");
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));

    // Enter on a focused button of the window presses it (a close button
    // closes the window).
    auto* pressed = w->findChild<QPushButton*>(button);
    QSignalSpy clicks(pressed, &QPushButton::clicked);
    pressed->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pressed, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(clicks.size(), 1);
    if (!w->isVisible()) {
        QTRY_VERIFY(!w);
        w = k.open(opener, window);
        QVERIFY(w);
    }

    // Esc closes the window the way its close box does (and discards it),
    // also from a field of the window.
    QWidget* focus = w->focusWidget() ? w->focusWidget() : w.data();
    QTest::keyClick(focus, Qt::Key_Escape);
    QTRY_VERIFY(!w);
    QVERIFY(!openWindow(window));
    // The main window stays as it was.
    QVERIFY(k.window().isVisible());
}

void TestKeyboard::escOnTheMainWindowGoesToTheTray()
{
    // As the close box: hidden in the tray with its balloon, not ended.
    Keyboard k;
    k.window().load();
    k.window().showMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&k.window()));
    k.tray.balloons.clear();
    QSignalSpy exited(&k.window(), &FrmMain::exited);
    auto* button = k.child<QPushButton>(u"CmdShut"_s);
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Escape);
    QTRY_VERIFY(!k.window().isVisible());
    QCOMPARE(k.tray.balloonTexts(), QStringList{u"程序已最小化,谢谢使用！"_s});
    QVERIFY(!k.tray.removed);
    QCOMPARE(exited.size(), 0);
}

void TestKeyboard::typedTimes_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field");
    QTest::newRow("定时关机设置") << u"CmdShut"_s << u"FrmShut"_s << u"DTPicker2"_s;
    QTest::newRow("定时提醒设置") << u"CmdPromt"_s << u"FrmPromt"_s << u"DTtime"_s;
    QTest::newRow("定时启动设置") << u"CmdRun"_s << u"FrmRun"_s << u"DTPicker1"_s;
    for (int n = 1; n <= 4; ++n) {
        for (int end = 0; end <= 1; ++end) {
            const QString name = u"DTPicker%1_%2"_s.arg(n).arg(end);
            QTest::addRow("时段关机设置 %s", qPrintable(name))
                << u"CmdForbid"_s << u"FrmPart"_s << name;
        }
    }
}

void TestKeyboard::typedTimes()
{
    QFETCH(QString, opener);
    QFETCH(QString, window);
    QFETCH(QString, field);
    Keyboard k;
    QWidget* w = k.open(opener, window);
    QVERIFY(w);
    auto* edit = w->findChild<QTimeEdit*>(field);
    QVERIFY(edit);
    if (!edit->isVisible()) // 定时关机设置 shows its time in the clock-time mode
        w->findChild<QWidget*>(u"Option1"_s)->setProperty("checked", true);
    QVERIFY(edit->isVisible());
    // As when Tab comes into the field: its hour is selected.
    edit->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(edit->hasFocus());
    typeWithShift(edit, u"23:45"_s);
    QCOMPARE(edit->time(), QTime(23, 45, 0));
    edit->clearFocus();
    edit->setFocus(Qt::TabFocusReason);
    typeWithShift(edit, u"7:05:09"_s);
    QCOMPARE(edit->time(), QTime(7, 5, 9));
    w->close();
}

void TestKeyboard::statusLabels_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("key");
    for (const QString& label : {u"LblShut"_s, u"LblPromt"_s, u"LblRun"_s}) {
        QTest::addRow("%s Enter", qPrintable(label)) << label << int(Qt::Key_Return);
        QTest::addRow("%s Space", qPrintable(label)) << label << int(Qt::Key_Space);
    }
}

void TestKeyboard::statusLabels()
{
    // Tab from the last button reaches the three labels in their order, and
    // Enter or Space there stands for the double-click.
    QFETCH(QString, label);
    QFETCH(int, key);
    Keyboard k;
    QVERIFY(QTest::qWaitForWindowActive(&k.window()));
    auto* target = k.child<ClickLabel>(label);
    QSignalSpy doubleClicks(target, &ClickLabel::doubleClicked);
    k.child<QPushButton>(u"CmdNote"_s)->setFocus(Qt::TabFocusReason);
    for (int tabs = 0; tabs < 8 && !target->hasFocus(); ++tabs)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY2(target->hasFocus(), "Tab does not reach the status label");
    QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(doubleClicks.size(), 1);
    // Other keys go by.
    QTest::keyClick(target, Qt::Key_A);
    QCOMPARE(doubleClicks.size(), 1);
}

void TestKeyboard::statusLabelStopsTheRealCountdown()
{
    // A pending shutdown counted down by the real TmrShut and stopped with
    // Enter on LblShut before its time comes.
    Keyboard k;
    QVERIFY(QTest::qWaitForWindowActive(&k.window()));
    auto* tmrShut = k.window().findChild<QTimer*>(u"TmrShut"_s);
    tmrShut->setInterval(20);
    k.window().shutdownService().arm({3, false}, u"关闭计算机"_s, 0);
    QCOMPARE(k.text(u"LblShut"_s), u"定时关机服务已启用"_s);
    // A second passes on the clock; the real timer counts it.
    k.p.clock.advance(1000);
    QTRY_COMPARE(k.text(u"Label1_0"_s), u"00:00:02"_s);
    auto* lblShut = k.child<ClickLabel>(u"LblShut"_s);
    lblShut->setFocus(Qt::TabFocusReason);
    QTest::keyClick(lblShut, Qt::Key_Return);
    QCOMPARE(k.text(u"LblShut"_s), u"定时关机服务未启用"_s);
    QVERIFY(!tmrShut->isActive());
    QVERIFY(k.p.power.calls.isEmpty());
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
