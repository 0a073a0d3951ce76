// The main window: first and later starts, the close box, the exit sequence,
// the status clock and its timers, the tray icon, its menu's access keys and
// the screenshot launch.

#include "DialogAnswers.h"
#include "FakePlatform.h"
#include "RecordingTray.h"
#include "app/FrmMain.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

constexpr auto HKLM = Registry::LocalMachine;

struct App {
    App() : reg(fp.registry, fp.codePage), window(fp.platform(), reg, tray) {}

    QString label(const char* name) const
    {
        auto* l = window.findChild<QLabel*>(QLatin1String(name));
        return l ? l->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }
    QAction* item(const char* name) const { return window.menus().item(QLatin1String(name)); }
    void markEarlierRun(const QByteArray& mark)
    {
        fp.registry.putRaw(HKLM, Key::First, QStringLiteral("Main"), mark);
    }

    FakePlatform fp;
    ModReg reg;
    RecordingTray tray;
    FrmMain window;
};

} // namespace

class TestFrmMain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startup_data();
    void startup();
    void storeNoticeIsTold();
    void failedDefaultsAreTold();
    void closeBoxHidesInTray();
    void closeBoxWithoutTrayMinimises();
    void trayLostAndFound();
    void loginStartWaitsForTheTray();
    void exitRunsTheExitSequence_data();
    void exitRunsTheExitSequence();
    void clockTick();
    void labelTimersRunWhileShown();
    void trayDoubleClickRestores();
    void trayMenu();
    void trayAccessKeys_data();
    void trayAccessKeys();
    void screenshotLaunch();
};

void TestFrmMain::startup_data()
{
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<bool>("trayAvailable");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QStringList>("balloons");

    const QStringList started{QStringLiteral("程序已启动,双击打开程序,谢谢使用！")};
    QTest::newRow("empty store: first run") << QByteArray() << true << true << QStringList();
    QTest::newRow("mark Yes: later run in the tray")
        << QByteArray("Yes\0\0\0", 6) << true << false << started;
    QTest::newRow("any other mark counts too") << QByteArray("x\0", 2) << true << false << started;
    QTest::newRow("later run with no tray shows the window")
        << QByteArray("Yes\0\0\0", 6) << false << true << QStringList();
}

void TestFrmMain::startup()
{
    QFETCH(QByteArray, mark);
    QFETCH(bool, trayAvailable);
    QFETCH(bool, visible);
    QFETCH(QStringList, balloons);

    App app;
    const bool firstRun = mark.isEmpty();
    if (!firstRun) {
        app.markEarlierRun(mark);
        app.fp.registry.putRaw(HKLM, Key::Main, QStringLiteral("IsPromt"), QByteArray("0\0", 2));
    }
    app.tray.available = trayAvailable;
    app.window.load();

    QCOMPARE(app.window.isVisible(), visible);
    QCOMPARE(app.tray.balloonTexts(), balloons);
    for (const auto& b : app.tray.balloons)
        QCOMPARE(b.icon, Tray::TrayPicture);
    QVERIFY(app.tray.added);
    QCOMPARE(app.tray.tip, QStringLiteral("岚拓关机助手已启动,谢谢使用！"));
    QCOMPARE(app.window.closeToTray(), 1);

    // The first run writes the defaults and the mark; a later one leaves
    // what the user changed alone.
    QCOMPARE(app.reg.RegReadString(HKLM, Key::Main, QStringLiteral("IsPromt")),
             firstRun ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(app.reg.GetFirstRunMark().isEmpty(), false);
    if (!firstRun)
        QCOMPARE(app.fp.registry.rawValue(HKLM, Key::First, QStringLiteral("Main")), mark);
}

void TestFrmMain::storeNoticeIsTold()
{
    App app;
    app.window.load(QStringLiteral("设置文件不可写,本次更改的设置将不会保存。"));
    QCOMPARE(app.tray.balloons.size(), 1);
    QCOMPARE(app.tray.balloons[0].title, QStringLiteral("提示"));
    QCOMPARE(app.tray.balloons[0].icon, Tray::Information);
}

void TestFrmMain::failedDefaultsAreTold()
{
    // A first start whose defaults the store refuses runs without the
    // warning card: the user is told, and the next start writes them again.
    App app;
    app.fp.registry.setRefuseWrites(true, Registry::DiskFull);
    app.window.load();
    QCOMPARE(app.tray.balloons.size(), 1);
    QVERIFY2(app.tray.balloons[0].text.startsWith(QStringLiteral("默认设置未能保存(")),
             qPrintable(app.tray.balloons[0].text));
    QVERIFY(app.reg.GetFirstRunMark().isEmpty());
}

void TestFrmMain::closeBoxHidesInTray()
{
    App app;
    app.window.load();
    QSignalSpy exited(&app.window, &FrmMain::exited);

    QVERIFY(!app.window.close());
    QVERIFY(!app.window.isVisible());
    QCOMPARE(app.tray.balloonTexts(), QStringList{QStringLiteral("程序已最小化,谢谢使用！")});
    QCOMPARE(app.tray.balloons[0].icon, Tray::TrayPicture);
    QVERIFY(!app.tray.removed);
    QCOMPARE(exited.count(), 0);
}

void TestFrmMain::closeBoxWithoutTrayMinimises()
{
    App app;
    app.tray.available = false;
    app.window.load();
    QVERIFY(!app.window.close());
    QVERIFY(app.window.isVisible());
    QVERIFY(app.window.isMinimized());
}

void TestFrmMain::trayLostAndFound()
{
    // A later run waits in the tray; then the desktop's tray goes away.
    App app;
    app.markEarlierRun(QByteArray("Yes\0\0\0", 6));
    app.window.load();
    QVERIFY(app.window.isHidden());
    app.tray.setAvailable(false);
    QVERIFY(app.window.isVisible());
    QVERIFY(app.window.isMinimized());
    // Without a tray the close box leaves it where the user can find it,
    // and its balloon goes to the desktop's notifications.
    app.tray.balloons.clear();
    QVERIFY(!app.window.close());
    QVERIFY(app.window.isVisible());
    QCOMPARE(app.tray.balloonTexts(), QStringList{QStringLiteral("程序已最小化,谢谢使用！")});

    // A tray again: the close box hides it there, with its balloon.
    app.tray.setAvailable(true);
    QVERIFY(app.window.isVisible());
    app.window.showNormal();
    app.tray.balloons.clear();
    QVERIFY(!app.window.close());
    QVERIFY(app.window.isHidden());
    QCOMPARE(app.tray.balloonTexts(), QStringList{QStringLiteral("程序已最小化,谢谢使用！")});
}

void TestFrmMain::loginStartWaitsForTheTray()
{
    // Two starts at login before the panel, side by side: the tray comes
    // for the first, never for the second. Both windows stay hidden while
    // the tray may still come; only the second comes up, so that the
    // program can be reached.
    App found;
    App none;
    for (App* app : {&found, &none}) {
        app->markEarlierRun(QByteArray("Yes\0\0\0", 6));
        app->tray.available = false;
        app->window.load({}, true);
        QVERIFY(!app->window.isVisible());
        QVERIFY(app->tray.balloons.isEmpty());
    }
    found.tray.setAvailable(true);
    QCOMPARE(found.tray.balloonTexts(),
             QStringList{QStringLiteral("程序已启动,双击打开程序,谢谢使用！")});

    QTRY_VERIFY_WITH_TIMEOUT(none.window.isVisible(), FrmMain::kTrayWaitMs + 2000);
    QVERIFY(none.tray.balloons.isEmpty());
    QVERIFY(!found.window.isVisible());
}

void TestFrmMain::exitRunsTheExitSequence_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("program menu") << QStringLiteral("MnuExit");
    QTest::newRow("tray menu") << QStringLiteral("MnuExitMe");
}

void TestFrmMain::exitRunsTheExitSequence()
{
    QFETCH(QString, item);
    App app;
    app.window.load();
    QSignalSpy exited(&app.window, &FrmMain::exited);
    QPointer<QWidget> tool = new QWidget;
    tool->setAttribute(Qt::WA_DeleteOnClose);
    tool->show();
    QPointer<QWidget> hiddenTool = new QWidget;
    hiddenTool->setAttribute(Qt::WA_DeleteOnClose);

    app.window.menus().item(item)->trigger();

    QCOMPARE(app.window.closeToTray(), 0);
    QVERIFY(!app.window.isVisible());
    QVERIFY(app.tray.removed);
    QCOMPARE(exited.count(), 1);
    QTRY_VERIFY(!tool);
    QTRY_VERIFY(!hiddenTool);
    QVERIFY(app.tray.balloons.isEmpty());
}

void TestFrmMain::clockTick()
{
    App app;
    app.fp.clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59)));
    app.fp.clock.setBootMs(90187000);
    app.window.load();
    QCOMPARE(app.label("label2_1"), QStringLiteral("25:03:07"));
    QCOMPARE(app.label("label2_0"), QStringLiteral("23:59:59"));
    QCOMPARE(app.label("Label3"), QStringLiteral("星期日"));

    // Midnight: the weekday changes with the next tick.
    app.fp.clock.advance(1000);
    app.window.tickClock();
    QCOMPARE(app.label("label2_0"), QStringLiteral("00:00:00"));
    QCOMPARE(app.label("Label3"), QStringLiteral("星期一"));
    QCOMPARE(app.label("label2_1"), QStringLiteral("25:03:08"));

    app.fp.clock.setBootMs(3725000);
    app.window.tickClock();
    QCOMPARE(app.label("label2_1"), QStringLiteral("01:02:05"));
    QCOMPARE(app.window.bootSeconds(), 3725);
}

void TestFrmMain::labelTimersRunWhileShown()
{
    // The clock and the festival line cannot be seen in the tray: their
    // timers stop there, and the window comes back with the labels of now.
    App app;
    app.markEarlierRun(QByteArray("Yes\0\0\0", 6));
    app.fp.registry.putRaw(HKLM, Key::Main, QStringLiteral("IsPromt"), QByteArray("0\0", 2));
    app.fp.clock.setNow(QDateTime(QDate(2010, 2, 14), QTime(9, 30, 0)));
    app.window.load();
    QVERIFY(!app.window.isVisible());
    const QList<QTimer*> timers{app.window.findChild<QTimer*>(QStringLiteral("TmrSystime")),
                                app.window.findChild<QTimer*>(QStringLiteral("TmrJieri"))};
    QTRY_VERIFY(!timers[0]->isActive() && !timers[1]->isActive());

    app.fp.clock.setNow(QDateTime(QDate(2010, 2, 15), QTime(10, 0, 0)));
    app.window.restoreFromTray();
    QCOMPARE(app.label("label2_0"), QStringLiteral("10:00:00"));
    QCOMPARE(app.label("label2_3"), QStringLiteral("庚寅年(虎)正月初二"));
    QVERIFY(timers[0]->isActive() && timers[1]->isActive());
    // Both tick just after the same turn of the second, so the shown
    // labels cost one wake-up a second, not two.
    app.fp.clock.setNow(QDateTime(QDate(2010, 2, 15), QTime(10, 0, 1, 400)));
    QTRY_COMPARE(timers[0]->interval(), 620);
    QTRY_COMPARE(timers[1]->interval(), 620);
    // Shown, they follow the clock again.
    app.fp.clock.setNow(QDateTime(QDate(2010, 2, 16), QTime(10, 0, 5)));
    QTRY_COMPARE(app.label("label2_0"), QStringLiteral("10:00:05"));
    QTRY_COMPARE(app.label("label2_3"), QStringLiteral("庚寅年(虎)正月初三"));
}

void TestFrmMain::trayDoubleClickRestores()
{
    App app;
    app.markEarlierRun(QByteArray("Yes\0\0\0", 6));
    app.window.load();
    QVERIFY(!app.window.isVisible());
    app.tray.balloons.clear();

    app.tray.doubleClick();
    QVERIFY(app.window.isVisible());
    QCOMPARE(app.tray.balloonTexts(), QStringList{QStringLiteral("程序已恢复,谢谢使用！")});
    QCOMPARE(app.tray.balloons[0].icon, Tray::TrayPicture);

    app.window.showMinimized();
    app.tray.doubleClick();
    QVERIFY(!app.window.isMinimized());

    // "显示主界面" shows the window without a balloon.
    app.window.hide();
    app.tray.balloons.clear();
    app.item("MnuOpen")->trigger();
    QVERIFY(app.window.isVisible());
    QVERIFY(app.tray.balloons.isEmpty());
    QCOMPARE(app.tray.tip, QStringLiteral("岚拓关机助手已启动,谢谢使用！"));
}

void TestFrmMain::trayMenu()
{
    App app;
    app.window.load();
    QVERIFY(app.tray.menu);
    QStringList names;
    for (QAction* a : app.tray.menu->actions())
        names << (a->menu() ? a->menu()->objectName() : a->objectName());
    const char* const expected[] = {"MnuOpen",   "MnuHotKey", "L1", "MnuUse",    "MnuSetTime", "l3",
                                    "MmnuAbout", "MmnuNetG",  "o1", "MnuExitMe", "MnuShutD"};
    QStringList expectedNames;
    for (const char* name : expected)
        expectedNames << QLatin1String(name);
    QCOMPARE(names, expectedNames);
    // The tray's popup and the desktop clock's are never on the menu bar.
    for (QAction* a : app.window.menuBar()->actions())
        QVERIFY(a->menu() != app.tray.menu && a->menu() != app.window.menus().clockMenu());
}

void TestFrmMain::trayAccessKeys_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("shown"); // the caption with its access key as a plain letter
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("关于软件(A)") << QStringLiteral("MmnuAbout") << QStringLiteral("关于软件(A)")
                                 << Qt::Key_A;
    QTest::newRow("屏幕截图(N)") << QStringLiteral("MmnuNetG") << QStringLiteral("屏幕截图(N)")
                                 << Qt::Key_N;
}

void TestFrmMain::trayAccessKeys()
{
    QFETCH(QString, item);
    QFETCH(QString, shown);
    QFETCH(Qt::Key, key);
    App app;
    app.window.load();
    QAction* action = app.window.menus().item(item);
    QCOMPARE(action->text().remove(u'&'), shown);
    // The letter in brackets picks the entry of the open tray menu.
    QSignalSpy triggered(action, &QAction::triggered);
    app.fp.shell.result = false;
    QMenu* menu = app.tray.menu;
    menu->popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::keyClick(menu, key);
    QTRY_COMPARE(triggered.size(), 1);
    QTRY_VERIFY(!menu->isVisible());
}

void TestFrmMain::screenshotLaunch()
{
    App app;
    app.window.load();
    app.fp.shell.result = false; // the screenshot program is not installed
    app.window.findChild<QPushButton*>(QStringLiteral("CmdGonet"))->click();
    app.item("MmnuNetGo")->trigger();
    app.item("MmnuNetG")->trigger();
    app.item("MnuShot")->trigger();
    app.fp.hotkeys.fire(4);

    // Each of them starts the same program the same way.
    QCOMPARE(app.fp.shell.started.size(), 5);
    for (const auto& start : app.fp.shell.started) {
        QVERIFY(start.program.endsWith(QStringLiteral("/snapshot")));
        QVERIFY(start.arguments.isEmpty());
        QCOMPARE(start.style, Shell::WindowStyle::MinimizedFocus);
    }
    QVERIFY(app.tray.balloons.isEmpty());
}

QTEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
