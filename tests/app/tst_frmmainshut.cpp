// The main window's timed power action, with the fakes: arming and the
// status labels, the warning card at 30, the action at zero and a refusal
// told in a balloon, cancelling, the menu items that act at once, the
// daily schedule at start-up, and the card's close picture. The idle mode
// also runs on the real timers and the system clock, since its two timers
// fall due together.

#include "DialogAnswers.h"
#include "FakePlatform.h"
#include "RealTimeWindow.h"
#include "RecordingTray.h"
#include "app/FrmMain.h"
#include "power/FrmShutPromt.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "shutdown/FrmShut.h"
#include "shutdown/ShutdownService.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr auto HKLM = Registry::LocalMachine;

struct Fixture {
    explicit Fixture(bool earlierRun = true)
    {
        if (earlierRun) {
            reg.InitDefaultSettings();
            reg.MarkFirstRunDone();
        }
        p.clock.setNow(QDateTime(QDate(2026, 12, 12), QTime(21, 59, 0)));
    }
    FrmMain& window()
    {
        if (!main)
            main = std::make_unique<FrmMain>(p.platform(), reg, tray);
        return *main;
    }
    QString text(const char* label)
    {
        return window().findChild<QLabel*>(QLatin1String(label))->text();
    }
    QTimer* timer(const char* name) { return window().findChild<QTimer*>(QLatin1String(name)); }
    void shut(const char* name, const QString& value)
    {
        reg.RegWriteString(HKLM, Key::Shut, QLatin1String(name), value);
    }
    // The next second of both timers of the timed power action.
    void second()
    {
        p.clock.advance(1000);
        window().shutdownService().tickFree();
        window().shutdownService().tickShut();
    }
    void seconds(int n)
    {
        for (int i = 0; i < n; ++i)
            second();
    }

    FakePlatform p;
    ModReg reg{p.registry, p.codePage};
    RecordingTray tray;
    DialogAnswers answers;
    std::unique_ptr<FrmMain> main;
};

const QString kEnabled = u"定时关机服务已启用"_s;
const QString kDisabled = u"定时关机服务未启用"_s;

} // namespace

class TestFrmMainShut : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countsDownWarnsAndActs();
    void warningOnlyWhenIsPromtIsOne();
    void refusalIsTold();
    void cancel_data();
    void cancel();
    void idleInputDuringWarning();
    void idleOnTheRealTimers_data();
    void idleOnTheRealTimers();
    void idleTimersBothTick();
    void menuItems_data();
    void menuItems();
    void dailyScheduleAtStartup();
    void dialogArms();
    void closePictureEndsTheProgram();
};

void TestFrmMainShut::countsDownWarnsAndActs()
{
    Fixture f;
    f.window().shutdownService().arm({60, false}, u"重启计算机"_s, 1);
    QCOMPARE(f.text("LblShut"), kEnabled);
    QVERIFY(f.timer("TmrShut")->isActive());
    QVERIFY(!f.timer("TmrFree")->isActive());

    f.seconds(29);
    QCOMPARE(f.text("Label1_0"), u"00:00:31"_s);
    QVERIFY(!f.window().shutPromt());
    f.second();
    FrmShutPromt* card = f.window().shutPromt();
    QVERIFY(card && card->isVisible());
    QCOMPARE(card->findChild<QLabel*>(u"Label2"_s)->text(),
             u"温馨提示\r\n\r\n您的计算机还有30秒将 重启计算机"_s);
    QCOMPARE(f.p.sound.calls.size(), 1);

    f.seconds(30);
    QCOMPARE(f.text("Label1_0"), u"00:00:00"_s);
    QVERIFY(f.p.power.calls.isEmpty());
    f.second();
    QCOMPARE(f.p.power.calls, (QStringList{u"privilege"_s, u"exit 6"_s}));
    QCOMPARE(f.text("LblShut"), kDisabled);
    QVERIFY(!f.timer("TmrShut")->isActive());
    QTRY_COMPARE(f.p.power.answered, 1);
    QVERIFY(f.tray.balloons.isEmpty());
    f.seconds(5);
    QCOMPARE(f.p.power.calls.size(), 2);
}

void TestFrmMainShut::warningOnlyWhenIsPromtIsOne()
{
    for (const char* value : {"0", "", "yes"}) {
        Fixture f;
        f.reg.RegWriteString(HKLM, Key::Main, u"IsPromt"_s, QLatin1String(value));
        f.window().shutdownService().arm({40, false}, u"关闭计算机"_s, 0);
        f.seconds(41);
        QVERIFY(!f.window().shutPromt());
        QCOMPARE(f.p.power.calls, (QStringList{u"privilege"_s, u"exit 5"_s}));
    }
}

void TestFrmMainShut::refusalIsTold()
{
    Fixture f;
    f.p.power.refusal = {Power::Refusal::NotAllowed, u"Interactive authentication required."_s};
    f.window().shutdownService().arm({2, false}, u"注销计算机"_s, 2);
    f.seconds(3);
    QCOMPARE(f.p.power.calls, QStringList{u"exit 4"_s});
    QTRY_COMPARE(f.tray.balloons.size(), 1);
    QCOMPARE(f.tray.balloons[0].title, u"提示"_s);
    QCOMPARE(f.tray.balloons[0].text, u"注销计算机失败:当前用户没有执行此操作的权限"_s);
    QCOMPARE(f.text("LblShut"), kDisabled);
    QVERIFY(!f.timer("TmrShut")->isActive());
}

void TestFrmMainShut::cancel_data()
{
    QTest::addColumn<bool>("byCard");
    QTest::newRow("double-click on LblShut: the card counts on") << false;
    QTest::newRow("the card's button: the card closes") << true;
}

void TestFrmMainShut::cancel()
{
    QFETCH(bool, byCard);
    Fixture f;
    f.window().shutdownService().arm({45, false}, u"关闭计算机"_s, 0);
    f.seconds(20);
    QPointer<FrmShutPromt> card = f.window().shutPromt();
    QVERIFY(card);
    if (byCard)
        card->findChild<QPushButton*>(u"Command1"_s)->click();
    else
        QTest::mouseDClick(f.window().findChild<QLabel*>(u"LblShut"_s), Qt::LeftButton);
    QCOMPARE(f.text("LblShut"), kDisabled);
    QCOMPARE(f.text("Label1_0"), u"00:00:00"_s);
    QVERIFY(!f.timer("TmrShut")->isActive());
    if (byCard)
        QTRY_VERIFY(!card);
    else
        QVERIFY(card && card->isVisible() && card->isWarning());
    f.seconds(60);
    QVERIFY(f.p.power.calls.isEmpty());
}

void TestFrmMainShut::idleInputDuringWarning()
{
    Fixture f;
    f.reg.RegWriteString(HKLM, Key::Main, u"FreeTime"_s, u"60"_s);
    f.window().shutdownService().arm({60, true}, u"关闭计算机"_s, 0);
    QVERIFY(f.timer("TmrFree")->isActive());
    f.seconds(32);
    QVERIFY(f.window().shutPromt());
    f.p.idleTime.input();
    f.second();
    QCOMPARE(f.text("Label1_0"), u"00:00:59"_s);
    // The card runs down its own seconds and closes; nothing happens.
    QPointer<FrmShutPromt> card = f.window().shutPromt();
    for (int i = 0; card && i < 40; ++i)
        QMetaObject::invokeMethod(card->findChild<QTimer*>(u"Timer2"_s), "timeout");
    QTRY_VERIFY(!card);
    QVERIFY(f.p.power.calls.isEmpty());
}

void TestFrmMainShut::idleOnTheRealTimers_data()
{
    QTest::addColumn<bool>("atStartup");
    QTest::newRow("armed by the dialog with 2 s") << false;
    QTest::newRow("daily idle mode of 1 minute, re-armed at start-up") << true;
}

void TestFrmMainShut::idleOnTheRealTimers()
{
    QFETCH(bool, atStartup);
    constexpr int kFreeTime = 4;
    RealTimeWindow t;
    auto count = [&t] { return t.window().shutdownService().state().ShutSeconds(); };
    t.reg.RegWriteString(HKLM, Key::Main, u"FreeTime"_s, QString::number(kFreeTime));
    if (atStartup) {
        for (const auto& [name, value] :
             {std::pair{"IsEveryday", "1"}, {"Op4", "True"}, {"TxtTime", "1"}, {"Style", "0"}})
            t.reg.RegWriteString(HKLM, Key::Shut, QLatin1String(name), QLatin1String(value));
        t.window().load();
    } else {
        t.window().shutdownService().arm({2, true}, u"关闭计算机"_s, 0);
    }
    QVERIFY(t.window().shutdownService().state().watchingIdle());

    // The watcher's first tick puts the count to FreeTime, whatever it was
    // armed with.
    QTRY_VERIFY_WITH_TIMEOUT(count() == kFreeTime || count() == kFreeTime - 1, 2500);

    // Input every half second for longer than the idle time: the count never
    // gets far, and nothing is done.
    for (int i = 0; i < 3 * kFreeTime; ++i) {
        t.idle.input();
        QTest::qWait(500);
        QVERIFY2(count() >= kFreeTime - 3, qPrintable(QString::number(count())));
    }
    QVERIFY(t.p.power.calls.isEmpty());

    // After the last input the full idle time runs down: the watcher sees
    // the input within a second, and the action comes once, FreeTime + 1
    // ticks after that (or FreeTime when TmrShut ticked just after it).
    t.idle.input();
    QElapsedTimer sinceInput;
    sinceInput.start();
    QTRY_VERIFY_WITH_TIMEOUT(!t.p.power.calls.isEmpty(), 10000);
    const qint64 after = sinceInput.elapsed();
    QVERIFY2(after >= kFreeTime * 1000 - 300 && after <= (kFreeTime + 2) * 1000 + 700,
             qPrintable(QString::number(after)));
    QCOMPARE(t.p.power.calls, (QStringList{u"privilege"_s, u"exit 5"_s}));
    QVERIFY(!t.window().findChild<QTimer*>(u"TmrShut"_s)->isActive());
    QVERIFY(!t.window().findChild<QTimer*>(u"TmrFree"_s)->isActive());
    QTest::qWait(1500);
    QCOMPARE(t.p.power.calls.size(), 2);
}

void TestFrmMainShut::idleTimersBothTick()
{
    // In the idle mode the two timers are due at the same moment of each
    // second; each must go on firing on the event loop, or the idle watcher
    // (or the countdown) silently stops.
    Fixture f;
    f.window().shutdownService().arm({600, true}, u"关闭计算机"_s, 0);
    QSignalSpy shut(f.timer("TmrShut"), &QTimer::timeout);
    QSignalSpy free(f.timer("TmrFree"), &QTimer::timeout);
    QTRY_VERIFY_WITH_TIMEOUT(shut.size() >= 3 && free.size() >= 3, 6000);
    // And the watcher acts on them: input puts the count back to the full
    // idle time after it went down; the display follows at the next second.
    f.p.clock.advance(5000);
    QTRY_COMPARE_WITH_TIMEOUT(f.text("Label1_0"), u"00:09:55"_s, 3000);
    f.p.idleTime.input();
    const qsizetype looks = free.size();
    QTRY_VERIFY_WITH_TIMEOUT(free.size() > looks, 3000);
    f.p.clock.advance(1000);
    QTRY_COMPARE_WITH_TIMEOUT(f.text("Label1_0"), u"00:09:59"_s, 3000);
}

void TestFrmMainShut::menuItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("refused"); // the balloon when the system refuses
    QTest::newRow("关闭电脑 at once")
        << "MnuShutDown" << -1 << QStringList{u"privilege"_s, u"exit 5"_s}
        << u"关闭计算机失败:当前用户没有执行此操作的权限"_s;
    QTest::newRow("重启电脑 at once")
        << "MnuReboot" << -1 << QStringList{u"privilege"_s, u"exit 6"_s}
        << u"重启计算机失败:当前用户没有执行此操作的权限"_s;
    QTest::newRow("关闭计算机(&S), Yes")
        << "MnuShutD" << int(Dialogs::Answer::Yes) << QStringList{u"privilege"_s, u"exit 5"_s}
        << u"关闭计算机失败:当前用户没有执行此操作的权限"_s;
    QTest::newRow("关闭计算机(&S), No")
        << "MnuShutD" << int(Dialogs::Answer::No) << QStringList{} << QString();
}

void TestFrmMainShut::menuItems()
{
    QFETCH(QString, item);
    QFETCH(int, answer);
    QFETCH(QStringList, calls);
    QFETCH(QString, refused);
    Fixture f;
    f.p.power.hold = true;
    f.p.power.refusal = {Power::Refusal::NotAllowed, u"Access denied"_s};
    if (answer >= 0)
        f.answers.next << static_cast<Dialogs::Answer>(answer);
    f.window().menus().item(item)->trigger();
    QCOMPARE(f.p.power.calls, calls);
    QCOMPARE(f.answers.asked.size(), answer >= 0 ? 1 : 0);
    if (answer >= 0) {
        QCOMPARE(f.answers.asked[0].title, u"关机提示:"_s);
        QCOMPARE(f.answers.asked[0].text, u"您是否决定关闭计算机？   "_s);
        QCOMPARE(f.answers.asked[0].icon, Dialogs::Icon::Question);
        QCOMPARE(f.answers.asked[0].buttons, Dialogs::Buttons::YesNo);
    }
    // The refusal is told when the system answers, not before.
    QVERIFY(f.tray.balloons.isEmpty());
    f.p.power.answer();
    QCOMPARE(f.tray.balloonTexts(), refused.isEmpty() ? QStringList{} : QStringList{refused});
    if (!refused.isEmpty()) {
        QCOMPARE(f.tray.balloons[0].title, u"提示"_s);
        // The machine stays on although the user was told it would not.
        QCOMPARE(f.tray.balloons[0].urgency, Tray::Critical);
    }
}

void TestFrmMainShut::dailyScheduleAtStartup()
{
    Fixture f;
    f.shut("IsEveryday", u"1"_s);
    f.shut("Op1", u"True"_s);
    f.shut("Time", u"2026/12/1 22:00:00"_s);
    f.shut("Style", u"1"_s);
    f.window().load();
    const QStringList balloons = f.tray.balloonTexts();
    QVERIFY(balloons.contains(u"每日定时关机服务已启动，请注意时间！"_s));
    QCOMPARE(f.tray.balloons.last().icon, Tray::Information);
    QCOMPARE(f.text("LblShut"), kEnabled);
    QCOMPARE(f.window().shutdownService().state().ShutSeconds(), 60);
    QVERIFY(f.timer("TmrShut")->isActive());
    f.seconds(61);
    QCOMPARE(f.p.power.calls, (QStringList{u"privilege"_s, u"exit 6"_s}));

    // A daily delay of 0 minutes is not armed: only the balloon.
    Fixture zero;
    zero.shut("IsEveryday", u"1"_s);
    zero.shut("Op2", u"True"_s);
    zero.shut("TxtTime", u"0"_s);
    zero.window().load();
    QVERIFY(zero.tray.balloonTexts().contains(u"每日定时关机服务已启动，请注意时间！"_s));
    QCOMPARE(zero.text("LblShut"), kDisabled);
    zero.seconds(3);
    QVERIFY(zero.p.power.calls.isEmpty());
}

void TestFrmMainShut::dialogArms()
{
    Fixture f;
    f.window().findChild<QPushButton*>(u"CmdShut"_s)->click();
    auto* dialog = f.window().findChild<FrmShut*>();
    QVERIFY(dialog && dialog->isVisible());
    // The tray menu's item shows the same dialog, not a second one.
    f.window().menus().item(u"MMnuShut"_s)->trigger();
    QCOMPARE(f.window().findChildren<FrmShut*>().size(), 1);
    dialog->findChild<QRadioButton*>(u"Option2"_s)->click();
    dialog->findChild<QLineEdit*>(u"Text1"_s)->setText(u"2"_s);
    dialog->findChild<QPushButton*>(u"Command1"_s)->click();
    QCOMPARE(f.text("LblShut"), kEnabled);
    QCOMPARE(f.window().shutdownService().state().ShutSeconds(), 120);
    QCOMPARE(f.window().shutdownService().state().ShutActionText(), u"关闭计算机"_s);
    QTRY_VERIFY(!f.window().findChild<FrmShut*>());
}

void TestFrmMainShut::closePictureEndsTheProgram()
{
    Fixture f;
    QSignalSpy exited(&f.window(), &FrmMain::exited);
    f.window().shutdownService().arm({31, false}, u"关闭计算机"_s, 0);
    f.second();
    QPointer<FrmShutPromt> card = f.window().shutPromt();
    QVERIFY(card);
    QTest::mouseClick(card->findChild<QLabel*>(u"Image3"_s), Qt::LeftButton);
    QCOMPARE(exited.size(), 1);
    QVERIFY(f.tray.removed);
    QTRY_VERIFY(!card);
    QCOMPARE(f.p.sound.calls.last(), u"stop"_s);
    QVERIFY(!f.timer("TmrShut")->isActive());
    f.seconds(40);
    QVERIFY(f.p.power.calls.isEmpty());
}

QTEST_MAIN(TestFrmMainShut)
#include "tst_frmmainshut.moc"
