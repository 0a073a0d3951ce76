// The reminder's countdown and its start-up restore with a FakeClock: the
// tick rule, a suspend across the due second, and which stored reminders
// come back when the program starts.

#include "FakePlatform.h"
#include "reminder/TimedReminder.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"

#include <QTest>

using Step = Countdown::Step;
using namespace Qt::StringLiterals;

namespace {

struct Fixture {
    Fixture()
    {
        reg.InitDefaultSettings();
        p.clock.setNow(QDateTime(QDate(2026, 12, 12), QTime(21, 59, 0, 400)));
    }
    void store(const char* name, const QString& value)
    {
        reg.RegWriteString(Registry::LocalMachine, Key::Promt, QLatin1String(name), value);
    }

    FakePlatform p;
    ModReg reg{p.registry, p.codePage};
    TimedReminder promt{p.clock, reg};
};

} // namespace

class TestTimedReminder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firesOnTickNPlusOne();
    void dueDuringSuspend();
    void rearm_data();
    void rearm();
};

void TestTimedReminder::firesOnTickNPlusOne()
{
    Fixture f;
    f.promt.arm(3);
    QList<std::int32_t> shown;
    Step step = Step::None;
    int ticks = 0;
    while (step != Step::Fire && ticks < 10) {
        f.p.clock.advance(1000);
        step = f.promt.tick();
        ++ticks;
        if (step == Step::Counted)
            shown << f.promt.PromtSeconds();
    }
    QCOMPARE(ticks, 4);
    QCOMPARE(shown, (QList<std::int32_t>{2, 1, 0}));
    QVERIFY(!f.promt.counting());
    f.p.clock.advance(1000);
    QCOMPARE(f.promt.tick(), Step::None);
}

void TestTimedReminder::dueDuringSuspend()
{
    // Due while the machine slept: it comes on waking, not an hour late.
    Fixture f;
    f.promt.arm(600);
    f.p.clock.advance(3600 * 1000);
    QCOMPARE(f.promt.tick(), Step::Fire);
    // Not yet due: the count is what is really left.
    Fixture g;
    g.promt.arm(7200);
    g.p.clock.advance(3600 * 1000 + 300);
    QCOMPARE(g.promt.tick(), Step::Counted);
    QCOMPARE(g.promt.PromtSeconds(), 3600);
}

void TestTimedReminder::rearm_data()
{
    QTest::addColumn<QString>("everyDay");
    QTest::addColumn<QString>("proTime");
    QTest::addColumn<int>("seconds"); // -1: not armed

    // Now is 21:59:00 (and 0.4 s).
    QTest::newRow("daily, later today: the exact seconds left") << "2"
                                                                << "22:30:05" << 1865;
    QTest::newRow("daily, one second ahead") << "2"
                                             << "21:59:01" << 1;
    QTest::newRow("daily, this very second: waits for the next start") << "2"
                                                                       << "21:59:00" << -1;
    QTest::newRow("daily, passed today: not moved to tomorrow") << "2"
                                                                << "8:00:00" << -1;
    QTest::newRow("daily, a date-time text") << "2"
                                             << "2026/12/1 22:00:00" << 60;
    QTest::newRow("once only: never again") << "1"
                                            << "22:30:00" << -1;
    QTest::newRow("kind missing") << ""
                                  << "22:30:00" << -1;
    QTest::newRow("kind not exactly 2") << " 2"
                                        << "22:30:00" << -1;
    QTest::newRow("no time") << "2"
                             << "" << -1;
    QTest::newRow("time that is not a time") << "2"
                                             << "25:00:00" << -1;
    QTest::newRow("time garbage") << "2"
                                  << "soon" << -1;
}

void TestTimedReminder::rearm()
{
    QFETCH(QString, everyDay);
    QFETCH(QString, proTime);
    QFETCH(int, seconds);
    Fixture f;
    f.store("EveryDay", everyDay);
    f.store("ProTime", proTime);
    QCOMPARE(f.promt.rearmAtStartup(), seconds >= 0);
    QCOMPARE(f.promt.counting(), seconds >= 0);
    if (seconds >= 0)
        QCOMPARE(f.promt.PromtSeconds(), seconds);
}

QTEST_GUILESS_MAIN(TestTimedReminder)
#include "tst_timedreminder.moc"
