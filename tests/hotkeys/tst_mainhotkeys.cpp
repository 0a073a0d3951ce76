// The hotkeys as the main window holds them: taken from the store as the
// last step of the load, answering with the dialog closed, released first
// at exit; and the two settings dialogs its menus open.

#include "FakePlatform.h"
#include "RecordingTray.h"
#include "app/FrmMain.h"
#include "hotkeys/FrmSet.h"
#include "hotkeys/ModHotKey.h"
#include "setmain/FrmSetMain.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace {

struct Fixture {
    // rows: "n|ch|co|tx;…" stored before the program starts. A later run,
    // so the main window starts hidden in the tray.
    explicit Fixture(const QString& rows = {})
    {
        reg.MarkFirstRunDone();
        reg.RegCreateKeyPath(Registry::LocalMachine, Key::FastKey);
        for (const QString& row : rows.split(u';', Qt::SkipEmptyParts)) {
            const QStringList v = row.split(u'|');
            HotkeyTable::writeRow(reg, v[0].toInt(), {v[1], v[2], v[3]});
        }
    }

    void trigger(const char* item) { window.menus().item(QLatin1String(item))->trigger(); }
    template <class W> W* topLevel()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<W*>(w); found && found->isVisible())
                return found;
        }
        return nullptr;
    }

    FakePlatform fake;
    ModReg reg{fake.registry, fake.codePage};
    RecordingTray tray;
    FrmMain window{fake.platform(), reg, tray};
};

} // namespace

class TstMainHotkeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadTakesStoredRowsLast();
    void noRowTickedTakesNothing();
    void mainProgramHotkeyRestoresWindow();
    void screenshotHotkeyStartsSnapshotEachTime();
    void hotkeysOpenTheirWindows_data();
    void hotkeysOpenTheirWindows();
    void refusedCombinationNamedInBalloon();
    void hotkeysOutliveTheDialog();
    void exitReleasesHotkeysFirst();
    void settingsMenuOpensDialogs();
};

void TstMainHotkeys::loadTakesStoredRowsLast()
{
    Fixture f(QStringLiteral("0|1|Ctrl|1;3|1|Alt|S"));
    f.window.load();
    QCOMPARE(f.fake.hotkeys.held.value(1), (RecordingHotkeys::Combination{Hotkeys::Control, '1'}));
    QCOMPARE(f.fake.hotkeys.held.value(4), (RecordingHotkeys::Combination{Hotkeys::Alt, 'S'}));
    QCOMPARE(f.fake.hotkeys.held.size(), 2);
    // Only the start-up balloon: nothing failed.
    QCOMPARE(f.tray.balloonTexts(),
             QStringList{QStringLiteral("程序已启动,双击打开程序,谢谢使用！")});
}

void TstMainHotkeys::noRowTickedTakesNothing()
{
    Fixture f(QStringLiteral("0|0|Ctrl|1"));
    f.window.load();
    QVERIFY(f.fake.hotkeys.calls.isEmpty());
    // No hotkey dialog is made behind the user's back.
    QVERIFY(!f.window.findChild<FrmSet*>());
}

void TstMainHotkeys::mainProgramHotkeyRestoresWindow()
{
    Fixture f(QStringLiteral("0|1|Ctrl|1"));
    f.window.load();
    QVERIFY(!f.window.isVisible());
    f.tray.balloons.clear();

    f.fake.hotkeys.fire(1);
    QVERIFY(f.window.isVisible());
    QVERIFY(!f.window.isMinimized());
    QCOMPARE(f.tray.balloons.size(), 1);
    QCOMPARE(f.tray.balloons[0].title, QStringLiteral("提示"));
    QCOMPARE(f.tray.balloons[0].text, QStringLiteral("程序已恢复,感谢使用！"));
    QCOMPARE(f.tray.balloons[0].icon, Tray::TrayPicture);

    // From the taskbar too.
    f.window.showMinimized();
    f.fake.hotkeys.fire(1);
    QVERIFY(!f.window.isMinimized());
}

void TstMainHotkeys::screenshotHotkeyStartsSnapshotEachTime()
{
    Fixture f(QStringLiteral("3|1|Alt|4"));
    f.window.load();
    f.fake.hotkeys.fire(4);
    f.fake.hotkeys.fire(4);
    QCOMPARE(f.fake.shell.started.size(), 2);
    const auto& start = f.fake.shell.started[1];
    QCOMPARE(start.program, QCoreApplication::applicationDirPath() + QStringLiteral("/snapshot"));
    QVERIFY(start.arguments.isEmpty());
    QCOMPARE(start.style, Shell::WindowStyle::MinimizedFocus);
    // The hotkeys that open windows start no program.
    for (int id : {5, 6, 7, 8})
        f.fake.hotkeys.fire(id);
    QCOMPARE(f.fake.shell.started.size(), 2);
    QVERIFY(!f.window.isVisible());
}

void TstMainHotkeys::hotkeysOpenTheirWindows_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("title");
    QTest::newRow("lunar lookup") << 2 << "农历查询";
    QTest::newRow("network time") << 3 << "网络校时";
    QTest::newRow("countdown timer") << 5 << "倒计时器";
    QTest::newRow("desktop note") << 6 << "桌面便签";
    QTest::newRow("desktop clock") << 7 << "桌面时钟";
    QTest::newRow("about box") << 8 << "关于本软件";
}

void TstMainHotkeys::hotkeysOpenTheirWindows()
{
    QFETCH(int, id);
    QFETCH(QString, title);

    Fixture f;
    f.window.load();
    const auto shown = [&title] {
        QList<QWidget*> found;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowTitle() == title)
                found << w;
        }
        return found;
    };
    f.fake.hotkeys.fire(id);
    QCOMPARE(shown().size(), 1);
    // Pressed again, the open window is only shown again.
    f.fake.hotkeys.fire(id);
    QCOMPARE(shown().size(), 1);
    shown().constFirst()->close();
}

void TstMainHotkeys::refusedCombinationNamedInBalloon()
{
    Fixture f(QStringLiteral("0|1|Ctrl|1;1|1|Ctrl|1;5|1|Alt|Z"));
    f.fake.hotkeys.refuse(Hotkeys::Alt, 'Z');
    f.window.load();
    // The start-up balloon first; then a clash between two of our own
    // rows names the row that holds the combination.
    QCOMPARE(f.tray.balloonTexts(),
             (QStringList{QStringLiteral("程序已启动,双击打开程序,谢谢使用！"),
                          QStringLiteral("快捷键 Ctrl+1 无法使用,已被本程序的(1)主程序热键占用！"),
                          QStringLiteral("快捷键 Alt+Z 无法使用,可能已被其他程序占用！")}));
    QCOMPARE(f.tray.balloons[1].title, QStringLiteral("提示"));
    QCOMPARE(f.tray.balloons[2].title, QStringLiteral("提示"));
}

void TstMainHotkeys::hotkeysOutliveTheDialog()
{
    Fixture f;
    f.window.load();
    f.trigger("MnuKey");
    auto* dialog = f.topLevel<FrmSet>();
    QVERIFY(dialog);
    dialog->findChild<QCheckBox*>(QStringLiteral("Check1_0"))->setChecked(true);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    QTRY_VERIFY(!f.window.findChild<FrmSet*>());

    // Alt+1, taken when the dialog closed, still answers.
    QVERIFY(f.fake.hotkeys.held.contains(1));
    f.fake.hotkeys.fire(1);
    QVERIFY(f.window.isVisible());
    QCOMPARE(f.tray.balloonTexts().last(), QStringLiteral("程序已恢复,感谢使用！"));
}

void TstMainHotkeys::exitReleasesHotkeysFirst()
{
    Fixture f(QStringLiteral("0|1|Ctrl|1;7|1|Win|A"));
    f.window.load();
    f.trigger("MnuHotKey");
    QVERIFY(f.topLevel<FrmSet>());
    f.fake.hotkeys.calls.clear();

    f.window.exitProgram();
    QVERIFY(f.fake.hotkeys.held.isEmpty());
    QCOMPARE(f.fake.hotkeys.calls.join(u','), QStringLiteral("del 1,del 8"));
    QVERIFY(f.tray.removed);
    // The open dialog closed with the rest, storing its rows.
    QTRY_VERIFY(!f.window.findChild<FrmSet*>());
    QCOMPARE(HotkeyTable::readRow(f.reg, 7).tx, QStringLiteral("A"));
}

void TstMainHotkeys::settingsMenuOpensDialogs()
{
    Fixture f;
    f.window.load();
    f.trigger("MnuKey");
    auto* hotkeys = f.topLevel<FrmSet>();
    QVERIFY(hotkeys);
    QCOMPARE(hotkeys->windowTitle(), QStringLiteral("快捷键设置"));
    // An open dialog is only shown again.
    f.trigger("MnuHotKey");
    QCOMPARE(f.window.findChildren<FrmSet*>().size(), 1);

    f.trigger("MnuSetSys");
    auto* settings = f.topLevel<FrmSetMain>();
    QVERIFY(settings);
    QCOMPARE(settings->windowTitle(), QStringLiteral("简单设置"));
}

QTEST_MAIN(TstMainHotkeys)
#include "tst_mainhotkeys.moc"
