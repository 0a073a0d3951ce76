// The reminder service with no window: on its real timer and the system
// clock it counts down and says when the reminder is due, with the message
// as stored then; cancelled or stopped, its timer stops; and no timer of it
// runs while nothing is armed.

#include "FakePlatform.h"
#include "ServiceChecks.h"
#include "reminder/ReminderService.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"

#ifdef Q_OS_WIN
#include "platform/windows/WinClock.h"
using RealClock = WinClock;
#else
#include "platform/linux/SystemClock.h"
using RealClock = SystemClock;
#endif

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

struct Fixture {
    explicit Fixture(const Clock& clock) : service(clock, reg) { reg.InitDefaultSettings(); }
    void storeMessage(const QString& text)
    {
        reg.RegWriteString(Registry::LocalMachine, Key::Promt, u"Promt"_s, text);
    }
    void store(const char* name, const QString& value)
    {
        reg.RegWriteString(Registry::LocalMachine, Key::Promt, QLatin1String(name), value);
    }
    QTimer* tmrPromt() { return service.findChild<QTimer*>(u"TmrPromt"_s); }
    bool asleep() const { return ServiceChecks::asleep(service); }
    bool countedDown(const QList<int>& expected) const
    {
        return ServiceChecks::countedDown(counted, expected);
    }

    FakePlatform p;
    ModReg reg{p.registry, p.codePage};
    ReminderService service;
    QSignalSpy armed{&service, &ReminderService::armed};
    QSignalSpy counted{&service, &ReminderService::counted};
    QSignalSpy cancelled{&service, &ReminderService::cancelled};
    QSignalSpy due{&service, &ReminderService::due};
};

} // namespace

class TestReminderService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dueOnTheRealTimer_data();
    void dueOnTheRealTimer();
    void endingStopsTheTimer_data();
    void endingStopsTheTimer();
    void asleepWhileNothingArmed();

private:
    RealClock m_clock;
};

void TestReminderService::dueOnTheRealTimer_data()
{
    QTest::addColumn<QList<int>>("arms"); // one after the other, at once
    QTest::addColumn<QList<int>>("shown");

    QTest::newRow("2 s: two seconds shown, due on the third tick")
        << QList<int>{2} << QList<int>{1, 0};
    QTest::newRow("0 s: due on the first tick") << QList<int>{0} << QList<int>{};
    QTest::newRow("armed again: the new count replaces the old")
        << QList<int>{600, 1} << QList<int>{0};
}

void TestReminderService::dueOnTheRealTimer()
{
    QFETCH(QList<int>, arms);
    QFETCH(QList<int>, shown);
    Fixture f(m_clock);
    f.storeMessage(u"旧的内容"_s);
    for (int seconds : arms)
        f.service.arm(seconds);
    QCOMPARE(f.armed.size(), arms.size());
    QCOMPARE(f.armed.last().at(0).toInt(), arms.last());
    QVERIFY(f.tmrPromt()->isActive());
    QCOMPARE(f.tmrPromt()->timerType(), Qt::PreciseTimer);
    // What is stored when it is due is what the card shows.
    f.storeMessage(u"开会\n带电脑"_s);

    QTRY_COMPARE_WITH_TIMEOUT(f.due.size(), 1, 5000);
    QCOMPARE(f.due.at(0).at(0).toString(), u"开会\n带电脑"_s);
    QVERIFY(f.countedDown(shown));
    QVERIFY(!f.service.counting());
    QVERIFY(f.asleep());
    QVERIFY(f.cancelled.isEmpty());
}

void TestReminderService::endingStopsTheTimer_data()
{
    QTest::addColumn<bool>("byUser"); // cancel(); else stop(), as the program leaves
    QTest::newRow("LblPromt double-clicked") << true;
    QTest::newRow("the program leaving: no word of it") << false;
}

void TestReminderService::endingStopsTheTimer()
{
    QFETCH(bool, byUser);
    Fixture f(m_clock);
    f.storeMessage(u"下班"_s);
    f.service.arm(5);
    QTRY_VERIFY_WITH_TIMEOUT(!f.counted.isEmpty(), 2500);
    if (byUser)
        f.service.cancel();
    else
        f.service.stop();
    QCOMPARE(f.cancelled.size(), byUser ? 1 : 0);
    QVERIFY(!f.service.counting());
    QVERIFY(f.asleep());
    QVERIFY(f.due.isEmpty());
    QCOMPARE(f.reg.RegReadString(Registry::LocalMachine, Key::Promt, u"Promt"_s), u"下班"_s);
}

void TestReminderService::asleepWhileNothingArmed()
{
    FakeClock clock(QDateTime(QDate(2026, 12, 12), QTime(21, 59, 0, 400)));
    Fixture f(clock);
    QVERIFY(f.tmrPromt());
    QVERIFY(f.asleep());

    // A once-only reminder does not come back at start-up.
    f.store("EveryDay", u"1"_s);
    f.store("ProTime", u"22:00:00"_s);
    f.service.rearmAtStartup();
    QVERIFY(f.armed.isEmpty());
    QVERIFY(f.asleep());

    // A daily one later today does, and sleeps again once it is due.
    f.store("EveryDay", u"2"_s);
    f.service.rearmAtStartup();
    QCOMPARE(f.armed.size(), 1);
    QCOMPARE(f.armed.at(0).at(0).toInt(), 60);
    QVERIFY(!f.asleep());
    for (int i = 0; i <= 60; ++i) {
        clock.advance(1000);
        f.service.tick();
    }
    QCOMPARE(f.due.size(), 1);
    QCOMPARE(f.counted.size(), 60);
    QVERIFY(f.asleep());
    // A tick that still comes does nothing more.
    clock.advance(1000);
    f.service.tick();
    QCOMPARE(f.due.size(), 1);
    QVERIFY(f.asleep());
}

QTEST_GUILESS_MAIN(TestReminderService)
#include "tst_reminderservice.moc"
