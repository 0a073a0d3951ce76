// The countdown of the timed power action with a FakeClock: the tick rule,
// the warning at 30, late ticks and suspends, the idle watcher, and the
// daily schedule brought back at start-up.

#include "FakePlatform.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "shutdown/TimedShutdown.h"

#include <QTest>

using Step = TimedShutdown::Step;
using namespace Qt::StringLiterals;

namespace {

constexpr auto HKLM = Registry::LocalMachine;

struct Fixture {
    Fixture()
    {
        reg.InitDefaultSettings(); // IsPromt "1"
    }
    void setPromt(const QString& value)
    {
        reg.RegWriteString(HKLM, Key::Main, u"IsPromt"_s, value);
    }
    // One TmrShut tick a second later.
    Step second()
    {
        p.clock.advance(1000);
        return shut.tick();
    }
    // Ticks once a second until the action fires; the seconds counted.
    int secondsToFire(QList<int>* warnedAt = nullptr)
    {
        for (int n = 1; n < 200000; ++n) {
            const std::int32_t before = shut.ShutSeconds();
            const Step step = second();
            if (step == Step::Warn && warnedAt)
                *warnedAt << before;
            if (step == Step::Fire)
                return n;
        }
        return -1;
    }

    FakePlatform p;
    ModReg reg{p.registry, p.codePage};
    TimedShutdown shut{p.clock, p.idleTime, reg};
};

} // namespace

class TestTimedShutdown : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tickRule_data();
    void tickRule();
    void lateTicks();
    void suspend_data();
    void suspend();
    void alignedToTheWallSecond();
    void cancelStops();
    void idleReload();
    void idleUnusableFreeTime();
    void rearm_data();
    void rearm();
};

void TestTimedShutdown::tickRule_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("isPromt");
    QTest::addColumn<int>("firesOnTick");
    QTest::addColumn<bool>("warns");

    QTest::newRow("60 s, warning on: warns at 30, acts on tick 61") << 60 << "1" << 61 << true;
    QTest::newRow("warning off") << 60 << "0" << 61 << false;
    QTest::newRow("IsPromt empty is not on") << 60 << "" << 61 << false;
    QTest::newRow("IsPromt must be exactly 1") << 60 << " 1" << 61 << false;
    QTest::newRow("armed with 31: warns on the first tick") << 31 << "1" << 32 << true;
    QTest::newRow("armed with 30: no warning") << 30 << "1" << 31 << false;
    QTest::newRow("armed with 0: acts on the first tick") << 0 << "1" << 1 << false;
}

void TestTimedShutdown::tickRule()
{
    QFETCH(int, seconds);
    QFETCH(QString, isPromt);
    QFETCH(int, firesOnTick);
    QFETCH(bool, warns);
    Fixture f;
    f.setPromt(isPromt);
    f.shut.arm({seconds, false}, u"重启计算机"_s, 1);

    QList<int> warnedAt;
    QCOMPARE(f.secondsToFire(&warnedAt), firesOnTick);
    QCOMPARE(warnedAt, warns ? QList<int>{31} : QList<int>{});
    QVERIFY(!f.shut.counting());
    QCOMPARE(f.shut.ShutStyle(), std::int16_t(1));
}

void TestTimedShutdown::lateTicks()
{
    Fixture f;
    f.shut.arm({100, false}, {}, 0);
    // A busy machine: the tick comes 2.7 s late and takes off two seconds;
    // the third second is taken by the next tick, 0.3 s later.
    f.p.clock.advance(2700);
    QCOMPARE(f.shut.tick(), Step::Counted);
    QCOMPARE(f.shut.ShutSeconds(), 98);
    QVERIFY(f.shut.msToNextTick() <= 320);
    // A timer that fires early finds the second not yet turned.
    f.p.clock.advance(200);
    QCOMPARE(f.shut.tick(), Step::None);
    QCOMPARE(f.shut.ShutSeconds(), 98);
    f.p.clock.advance(100);
    QCOMPARE(f.shut.tick(), Step::Counted);
    QCOMPARE(f.shut.ShutSeconds(), 97);
    // Ticks every 1.5 s still fire at the planned second: 101 s after
    // arming, whatever the ticks did.
    int elapsedMs = 3000;
    Step step = Step::None;
    while (step != Step::Fire) {
        f.p.clock.advance(1500);
        elapsedMs += 1500;
        step = f.shut.tick();
    }
    QVERIFY2(elapsedMs >= 101000 && elapsedMs < 101000 + 1500,
             qPrintable(QString::number(elapsedMs)));

    // A stall across the warning second stops at 30: the card gets its
    // full thirty seconds.
    Fixture g;
    g.shut.arm({40, false}, {}, 0);
    g.p.clock.advance(15400);
    QCOMPARE(g.shut.tick(), Step::Warn);
    QCOMPARE(g.shut.ShutSeconds(), 30);
}

void TestTimedShutdown::suspend_data()
{
    QTest::addColumn<int>("armed");
    QTest::addColumn<QString>("isPromt");
    QTest::addColumn<int>("after");       // seconds left after the 2-hour sleep
    QTest::addColumn<int>("stepAfter");   // what the first tick after waking did
    QTest::addColumn<int>("thenFiresIn"); // ticks from there to the action

    constexpr int h = 3600;
    QTest::newRow("3 h armed: 1 h left, on time")
        << 3 * h << "1" << h << int(Step::Counted) << h + 1;
    QTest::newRow("due while asleep: full warning first")
        << 600 << "1" << 30 << int(Step::Warn) << 31;
    QTest::newRow("due while asleep, warning off: at once")
        << 600 << "0" << 0 << int(Step::Fire) << 0;
    QTest::newRow("asleep during the warning: at once") << 20 << "1" << 0 << int(Step::Fire) << 0;
}

void TestTimedShutdown::suspend()
{
    QFETCH(int, armed);
    QFETCH(QString, isPromt);
    QFETCH(int, after);
    QFETCH(int, stepAfter);
    QFETCH(int, thenFiresIn);
    Fixture f;
    f.setPromt(isPromt);
    f.shut.arm({armed, false}, {}, 0);
    // The boot clock counts on through the sleep; the timer's next tick
    // comes about a second after waking.
    f.p.clock.advance(2 * 3600 * 1000 + 400);
    QCOMPARE(int(f.shut.tick()), stepAfter);
    QCOMPARE(f.shut.ShutSeconds(), after);
    if (thenFiresIn > 0) {
        QList<int> warnedAt;
        QCOMPARE(f.secondsToFire(&warnedAt), thenFiresIn);
        QCOMPARE(warnedAt,
                 after > 30 && isPromt == QLatin1String("1") ? QList<int>{31} : QList<int>{});
    }
}

void TestTimedShutdown::alignedToTheWallSecond()
{
    // Armed 0.7 s into a second: the count was taken from the whole second,
    // so ticks fall just after each turn of the wall clock's second.
    Fixture f;
    f.p.clock.setNow(QDateTime(QDate(2026, 12, 12), QTime(21, 59, 0, 700)));
    f.shut.arm({60, true}, {}, 0);
    QCOMPARE(f.shut.msToNextTick(), 320);
    QCOMPARE(f.shut.msToNextWatch(), 320);
    f.p.clock.advance(320);
    // The watcher came first: its next tick is at the next turn, not at
    // once again while TmrShut has still to take this one.
    QCOMPARE(f.shut.msToNextWatch(), 1000);
    QCOMPARE(f.shut.tick(), Step::Counted);
    QCOMPARE(f.shut.msToNextTick(), 1000);
    QCOMPARE(f.shut.msToNextWatch(), 1000);
}

void TestTimedShutdown::cancelStops()
{
    Fixture f;
    f.shut.arm({600, true}, {}, 0);
    f.second();
    f.shut.cancel();
    QVERIFY(!f.shut.counting());
    QVERIFY(!f.shut.watchingIdle());
    f.p.idleTime.input();
    f.shut.watchIdle();
    QCOMPARE(f.second(), Step::None);
    QCOMPARE(f.shut.ShutSeconds(), 599);
}

void TestTimedShutdown::idleReload()
{
    Fixture f;
    f.reg.RegWriteString(HKLM, Key::Main, u"FreeTime"_s, u"600"_s);
    f.shut.arm({580, true}, {}, 0);
    QVERIFY(f.shut.watchingIdle());
    // The watcher's first look reloads the count from FreeTime.
    f.shut.watchIdle();
    QCOMPARE(f.shut.ShutSeconds(), 600);
    for (int i = 0; i < 10; ++i) {
        f.second();
        f.shut.watchIdle();
    }
    QCOMPARE(f.shut.ShutSeconds(), 590);
    // Input puts it back to the full idle time, also during the warning.
    f.p.idleTime.input();
    f.shut.watchIdle();
    QCOMPARE(f.shut.ShutSeconds(), 600);
    for (int i = 0; i < 575; ++i) {
        f.second();
        f.shut.watchIdle();
    }
    QCOMPARE(f.shut.ShutSeconds(), 25);
    f.p.idleTime.input();
    f.shut.watchIdle();
    QCOMPARE(f.shut.ShutSeconds(), 600);
    // Left alone, it acts 601 ticks later.
    QCOMPARE(f.secondsToFire(), 601);
}

void TestTimedShutdown::idleUnusableFreeTime()
{
    // A FreeTime of 0 or text must not end the session at the next tick.
    for (const char* stored : {"0", "abc", "", "-5"}) {
        Fixture f;
        f.reg.RegWriteString(HKLM, Key::Main, u"FreeTime"_s, QLatin1String(stored));
        f.shut.arm({300, true}, {}, 0);
        f.shut.watchIdle();
        QCOMPARE(f.shut.ShutSeconds(), 300);
    }
}

void TestTimedShutdown::rearm_data()
{
    QTest::addColumn<QStringList>("stored"); // name=value pairs of the Shut key
    QTest::addColumn<QTime>("now");
    QTest::addColumn<int>("uptime");
    QTest::addColumn<bool>("idleReadable");
    QTest::addColumn<bool>("balloon");
    QTest::addColumn<int>("seconds"); // -1: nothing armed
    QTest::addColumn<bool>("idle");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("style");

    const QStringList daily{u"IsEveryday=1"_s, u"Style=0"_s};
    auto with = [&](const QStringList& values) { return daily + values; };
    const QTime t2159(21, 59, 0);
    const QString off = u"关机计算机"_s;

    QTest::newRow("22:00 at 21:59") << with({u"Op1=True"_s, u"Time=2026/12/1 22:00:00"_s}) << t2159
                                    << 0 << true << true << 60 << false << off << 0;
    QTest::newRow("08:00 at 09:00: 23 hours")
        << with({u"Op1=True"_s, u"Time=2026/12/1 8:00:00"_s}) << QTime(9, 0) << 0 << true << true
        << 23 * 3600 << false << off << 0;
    QTest::newRow("equal to now: a full day") << with({u"Op1=True"_s, u"Time=21:59:00"_s}) << t2159
                                              << 0 << true << true << 86400 << false << off << 0;
    QTest::newRow("a bare date is midnight") << with({u"Op1=True"_s, u"Time=2026/12/1"_s}) << t2159
                                             << 0 << true << true << 7260 << false << off << 0;
    QTest::newRow("delay 10 minutes") << with({u"Op2=True"_s, u"TxtTime=10"_s}) << t2159 << 0
                                      << true << true << 600 << false << off << 0;
    QTest::newRow("uptime 60 min after 300 s") << with({u"Op3=True"_s, u"TxtTime=60"_s}) << t2159
                                               << 300 << true << true << 3300 << false << off << 0;
    QTest::newRow("uptime reached: balloon only")
        << with({u"Op3=True"_s, u"TxtTime=60"_s}) << t2159 << 7200 << true << true << -1 << false
        << QString() << 0;
    QTest::newRow("idle 10 minutes") << with({u"Op4=True"_s, u"TxtTime=10"_s}) << t2159 << 0 << true
                                     << true << 600 << true << off << 0;
    QTest::newRow("restart") << (with({u"Op2=True"_s, u"TxtTime=5"_s}) << u"Style=1"_s) << t2159
                             << 0 << true << true << 300 << false << u"重启计算机"_s << 1;
    QTest::newRow("log off") << (with({u"Op2=True"_s, u"TxtTime=5"_s}) << u"Style=2"_s) << t2159
                             << 0 << true << true << 300 << false << u"注销计算机"_s << 2;
    QTest::newRow("typed action: no action at zero")
        << (with({u"Op2=True"_s, u"TxtTime=5"_s}) << u"Style=-1"_s) << t2159 << 0 << true << true
        << 300 << false << QString() << -1;
    QTest::newRow("once only: nothing, no balloon")
        << QStringList{u"IsEveryday=0"_s, u"Op2=True"_s, u"TxtTime=10"_s} << t2159 << 0 << true
        << false << -1 << false << QString() << 0;
    QTest::newRow("Op1 with empty Time, Op2 also True: nothing")
        << with({u"Op1=True"_s, u"Op2=True"_s, u"TxtTime=10"_s}) << t2159 << 0 << true << true << -1
        << false << QString() << 0;
    QTest::newRow("first True flag wins")
        << with({u"Op1=False"_s, u"Op2=True"_s, u"Op4=True"_s, u"TxtTime=3"_s}) << t2159 << 0
        << true << true << 180 << false << off << 0;

    // Stored values that would harm are refused; the balloon still shows.
    const QList<std::pair<const char*, QStringList>> refused = {
        {"delay 0 minutes", {u"Op2=True"_s, u"TxtTime=0"_s}},
        {"delay 1441 minutes", {u"Op2=True"_s, u"TxtTime=1441"_s}},
        {"uptime 0 minutes", {u"Op3=True"_s, u"TxtTime=0"_s}},
        {"idle 0 minutes", {u"Op4=True"_s, u"TxtTime=0"_s}},
        {"beyond 32 bits", {u"Op4=True"_s, u"TxtTime=35791395"_s}},
        {"minutes not a number", {u"Op2=True"_s, u"TxtTime=abc"_s}},
        {"minutes with trailing text", {u"Op2=True"_s, u"TxtTime=12abc"_s}},
        {"negative minutes", {u"Op2=True"_s, u"TxtTime=-5"_s}},
        {"time not a time", {u"Op1=True"_s, u"Time=25:61:00"_s}},
        {"time garbage", {u"Op1=True"_s, u"Time=tomorrow"_s}},
    };
    for (const auto& [name, values] : refused)
        QTest::newRow(name) << with(values) << t2159 << 0 << true << true << -1 << false
                            << QString() << 0;
    QTest::newRow("idle where input cannot be seen")
        << with({u"Op4=True"_s, u"TxtTime=10"_s}) << t2159 << 0 << false << true << -1 << false
        << QString() << 0;
    QTest::newRow("largest count that fits")
        << with({u"Op4=True"_s, u"TxtTime=35791394"_s}) << t2159 << 0 << true << true
        << 35791394 * 60 << true << off << 0;
}

void TestTimedShutdown::rearm()
{
    QFETCH(QStringList, stored);
    QFETCH(QTime, now);
    QFETCH(int, uptime);
    QFETCH(bool, idleReadable);
    QFETCH(bool, balloon);
    QFETCH(int, seconds);
    QFETCH(bool, idle);
    QFETCH(QString, text);
    QFETCH(int, style);

    Fixture f;
    for (const QString& pair : stored) {
        const qsizetype eq = pair.indexOf(u'=');
        f.reg.RegWriteString(HKLM, Key::Shut, pair.left(eq), pair.mid(eq + 1));
    }
    f.p.clock.setNow(QDateTime(QDate(2026, 12, 12), now));
    f.p.clock.setBootMs(std::int64_t(uptime) * 1000);
    f.p.idleTime.available = idleReadable;

    QCOMPARE(f.shut.rearmAtStartup(), balloon);
    QCOMPARE(f.shut.counting(), seconds >= 0);
    if (seconds < 0)
        return;
    QCOMPARE(f.shut.ShutSeconds(), seconds);
    QCOMPARE(f.shut.watchingIdle(), idle);
    QCOMPARE(f.shut.ShutActionText(), text);
    QCOMPARE(int(f.shut.ShutStyle()), style);
}

QTEST_GUILESS_MAIN(TestTimedShutdown)
#include "tst_timedshutdown.moc"
