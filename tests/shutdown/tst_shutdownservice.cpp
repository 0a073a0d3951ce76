// The timed power action as a service on its real timers, with no window:
// a short countdown that ticks down on the system clock and asks the
// system at zero, the warning and the refusal it signals, cancelling and
// stopping that leave no timer running, the daily schedule at start-up,
// and the idle mode, whose two timers must wake the program together.

#include "FakePlatform.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "shutdown/ShutdownService.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

#ifdef Q_OS_WIN
#include "platform/windows/WinClock.h"
using RealClock = WinClock;
#else
#include "platform/linux/SystemClock.h"
using RealClock = SystemClock;
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr auto HKLM = Registry::LocalMachine;

// What the service told, in order, as a window would have shown it.
struct Seen {
    explicit Seen(ShutdownService& service, const RecordingPower& power)
    {
        QObject::connect(&service, &ShutdownService::armed,
                         [this](std::int32_t s) { events << u"armed %1"_s.arg(s); });
        QObject::connect(&service, &ShutdownService::counted,
                         [this](std::int32_t s) { counts << s; });
        QObject::connect(&service, &ShutdownService::warningDue,
                         [this](std::int32_t s) { events << u"warning %1"_s.arg(s); });
        // The power calls made by the time "stopped" was told.
        QObject::connect(&service, &ShutdownService::stopped, [this, &power] {
            events << u"stopped after %1 calls"_s.arg(power.calls.size());
        });
        QObject::connect(&service, &ShutdownService::dailyScheduleStarted,
                         [this] { events << u"daily"_s; });
        QObject::connect(&service, &ShutdownService::refused,
                         [this](std::int16_t style, const Power::Result& result) {
                             events << u"refused %1 %2"_s.arg(style).arg(result.detail);
                         });
    }
    QStringList events;
    QList<std::int32_t> counts;
};

// The service on a clock of the test's choosing: the real one, or the
// fake one that only the test moves.
template <typename ClockType> struct Fixture {
    Fixture()
    {
        reg.InitDefaultSettings(); // IsPromt "1"
        reg.MarkFirstRunDone();
    }
    QTimer* timer(const char* name) { return service.findChild<QTimer*>(QLatin1String(name)); }
    bool anyTimerRuns() { return timer("TmrShut")->isActive() || timer("TmrFree")->isActive(); }

    ClockType clock;
    FakePlatform p;
    FakeIdleTime idle{clock};
    ModReg reg{p.registry, p.codePage};
    ShutdownService service{clock, idle, reg, p.power};
    Seen seen{service, p.power};
};

} // namespace

class TestShutdownService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countsDownAndActs_data();
    void countsDownAndActs();
    void warningComesAtThirty();
    void stopLeavesNoTimer_data();
    void stopLeavesNoTimer();
    void startup_data();
    void startup();
    void idleMode();
};

void TestShutdownService::countsDownAndActs_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("shut down") << 0 << false << QStringList{u"privilege"_s, u"exit 5"_s};
    QTest::newRow("restart, refused") << 1 << true << QStringList{u"privilege"_s, u"exit 6"_s};
    QTest::newRow("log off") << 2 << false << QStringList{u"exit 4"_s};
}

void TestShutdownService::countsDownAndActs()
{
    QFETCH(int, style);
    QFETCH(bool, refuse);
    QFETCH(QStringList, calls);
    Fixture<RealClock> f;
    if (refuse)
        f.p.power.refusal = {Power::Refusal::NotAllowed, u"no"_s};
    f.service.arm({2, false}, u"关闭计算机"_s, static_cast<std::int16_t>(style));
    QCOMPARE(f.seen.events, QStringList{u"armed 2"_s});
    QVERIFY(f.timer("TmrShut")->isActive());
    QVERIFY(!f.timer("TmrFree")->isActive());

    // 1, then 0 on the display, and the action one second after that.
    QTRY_VERIFY_WITH_TIMEOUT(!f.p.power.calls.isEmpty(), 5000);
    // (A tick that comes more than a second late takes both at once.)
    QVERIFY(f.seen.counts == QList<std::int32_t>({1, 0}) ||
            f.seen.counts == QList<std::int32_t>{0});
    QCOMPARE(f.p.power.calls, calls);
    QVERIFY(!f.service.counting());
    QVERIFY(!f.anyTimerRuns());
    QStringList events{u"armed 2"_s, u"stopped after 0 calls"_s};
    if (refuse)
        events << u"refused %1 no"_s.arg(style);
    QTRY_COMPARE(f.p.power.answered, 1);
    QCOMPARE(f.seen.events, events);
}

void TestShutdownService::warningComesAtThirty()
{
    // The real TmrShut on a clock the test moves: a tick that finds half a
    // minute gone shows the warning first, however late it comes.
    Fixture<FakeClock> f;
    f.service.arm({60, false}, u"重启计算机"_s, 1);
    f.clock.advance(45000);
    QTRY_COMPARE(f.seen.events, (QStringList{u"armed 60"_s, u"warning 30"_s}));
    QCOMPARE(f.seen.counts, QList<std::int32_t>{30});
    QCOMPARE(f.service.state().ShutActionText(), u"重启计算机"_s);
    QVERIFY(f.timer("TmrShut")->isActive());
    f.clock.advance(31000);
    QTRY_COMPARE(f.p.power.calls, (QStringList{u"privilege"_s, u"exit 6"_s}));
    QVERIFY(!f.anyTimerRuns());
}

void TestShutdownService::stopLeavesNoTimer_data()
{
    QTest::addColumn<bool>("idle");
    QTest::addColumn<bool>("byUser"); // cancel, not the program's end
    QTest::newRow("delay, cancelled") << false << true;
    QTest::newRow("idle mode, cancelled") << true << true;
    QTest::newRow("idle mode, program ends") << true << false;
}

void TestShutdownService::stopLeavesNoTimer()
{
    QFETCH(bool, idle);
    QFETCH(bool, byUser);
    Fixture<RealClock> f;
    f.service.arm({600, idle}, u"关闭计算机"_s, 0);
    QVERIFY(f.timer("TmrShut")->isActive());
    QCOMPARE(f.timer("TmrFree")->isActive(), idle);
    QTRY_VERIFY_WITH_TIMEOUT(!f.seen.counts.isEmpty(), 3000);
    if (byUser)
        f.service.cancel();
    else
        f.service.stop();
    QVERIFY(!f.anyTimerRuns());
    QVERIFY(!f.service.counting());
    QCOMPARE(f.seen.events.last(), byUser ? u"stopped after 0 calls"_s : u"armed 600"_s);
}

void TestShutdownService::startup_data()
{
    QTest::addColumn<QStringList>("stored"); // values of the Shut key
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("tmrShut");
    QTest::addColumn<bool>("tmrFree");
    QTest::newRow("nothing stored") << QStringList{} << QStringList{} << false << false;
    QTest::newRow("once only") << QStringList{u"IsEveryday=0"_s, u"Op2=True"_s, u"TxtTime=5"_s}
                               << QStringList{} << false << false;
    QTest::newRow("daily delay of 0: told, nothing runs")
        << QStringList{u"IsEveryday=1"_s, u"Op2=True"_s, u"TxtTime=0"_s} << QStringList{u"daily"_s}
        << false << false;
    QTest::newRow("daily delay") << QStringList{u"IsEveryday=1"_s, u"Op2=True"_s, u"TxtTime=5"_s}
                                 << QStringList{u"daily"_s, u"armed 300"_s} << true << false;
    QTest::newRow("daily idle mode")
        << QStringList{u"IsEveryday=1"_s, u"Op4=True"_s, u"TxtTime=1"_s}
        << QStringList{u"daily"_s, u"armed 60"_s} << true << true;
}

void TestShutdownService::startup()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, events);
    QFETCH(bool, tmrShut);
    QFETCH(bool, tmrFree);
    Fixture<FakeClock> f;
    for (const QString& value : stored) {
        const QStringList nameValue = value.split(u'=');
        f.reg.RegWriteString(HKLM, Key::Shut, nameValue[0], nameValue[1]);
    }
    QVERIFY(!f.anyTimerRuns());
    f.service.rearmAtStartup();
    QCOMPARE(f.seen.events, events);
    QCOMPARE(f.timer("TmrShut")->isActive(), tmrShut);
    QCOMPARE(f.timer("TmrFree")->isActive(), tmrFree);
}

void TestShutdownService::idleMode()
{
    constexpr int kFreeTime = 3;
    Fixture<RealClock> f;
    f.reg.RegWriteString(HKLM, Key::Main, u"FreeTime"_s, QString::number(kFreeTime));
    f.service.arm({60, true}, u"关闭计算机"_s, 0);
    QTimer* tmrShut = f.timer("TmrShut");
    QTimer* tmrFree = f.timer("TmrFree");

    // Input every 300 ms: the watcher puts the count back to FreeTime each
    // second, so it never gets far, and nothing is done.
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&f] { f.idle.input(); });
    typing.start(300);
    // When each timer ticks, to the microsecond.
    QElapsedTimer since;
    since.start();
    QList<qint64> shutTicks, freeTicks;
    QObject::connect(tmrShut, &QTimer::timeout, [&] { shutTicks << since.nsecsElapsed() / 1000; });
    QObject::connect(tmrFree, &QTimer::timeout, [&] { freeTicks << since.nsecsElapsed() / 1000; });
    QTRY_VERIFY_WITH_TIMEOUT(f.seen.counts.size() >= 2 * kFreeTime, 10000);
    typing.stop();
    for (std::int32_t count : f.seen.counts)
        QVERIFY2(count >= kFreeTime - 2, qPrintable(QString::number(count)));
    QVERIFY(f.p.power.calls.isEmpty());
    // The two are due at the same turn of the second, so the program wakes
    // once for both: each tick of TmrFree comes with one of TmrShut, in the
    // same pass of the event loop. (Most, not all: a busy machine may come
    // between the two.)
    qsizetype together = 0;
    for (qint64 free : freeTicks)
        together += std::count_if(shutTicks.cbegin(), shutTicks.cend(),
                                  [free](qint64 shut) { return std::abs(shut - free) < 1000; });
    QVERIFY2(freeTicks.size() >= kFreeTime && together * 2 >= freeTicks.size(),
             qPrintable(u"%1 of %2"_s.arg(together).arg(freeTicks.size())));

    // Without input the full idle time runs down and the action comes once.
    QTRY_VERIFY_WITH_TIMEOUT(!f.p.power.calls.isEmpty(), (kFreeTime + 3) * 1000);
    QCOMPARE(f.p.power.calls, (QStringList{u"privilege"_s, u"exit 5"_s}));
    QVERIFY(!f.anyTimerRuns());
}

QTEST_GUILESS_MAIN(TestShutdownService)
#include "tst_shutdownservice.moc"
