// The period service on the real event loop with a wake source the test
// drives: it looks every 50 ms where the system tells nothing, and else
// sleeps until the instant its decision can change, wakes for a store,
// clock or zone change, looks once more shortly after a store change, and
// goes back to looking every 50 ms once the changes are no longer told.

#include "FakePlatform.h"
#include "period/PeriodService.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

struct Fixture {
    explicit Fixture(bool tells)
    {
        reg.InitDefaultSettings();
        p.clock.setNow(QDateTime(QDate(2026, 12, 12), QTime(3, 0, 0)));
        p.wakeSource.tells = tells;
        timer1 = service.findChild<QTimer*>(u"Timer1"_s);
    }
    void window(int n, const QString& check, const QString& start, const QString& end)
    {
        reg.RegWriteString(Registry::LocalMachine, Key::Part, u"check%1"_s.arg(n), check);
        reg.RegWriteString(Registry::LocalMachine, Key::Part, u"Start%1"_s.arg(n), start);
        reg.RegWriteString(Registry::LocalMachine, Key::Part, u"End%1"_s.arg(n), end);
    }
    int requests() const { return static_cast<int>(p.power.calls.count(u"exit 5"_s)); }
    QDateTime in(int seconds) const { return p.clock.now().addSecs(seconds); }

    FakePlatform p;
    ModReg reg{p.registry, p.codePage};
    PeriodService service{p.clock, reg, p.power, p.wakeSource};
    QSignalSpy looks{&service, &PeriodService::checked};
    QTimer* timer1 = nullptr;
};

} // namespace

class TestPeriodService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void looksEvery50MsWhenNothingIsTold();
    void sleepsUntilTheDecisionCanChange();
    void wakesForChanges_data();
    void wakesForChanges();
    void backToLookingWhenNoLongerTold();
    void summerTimeLooksAgainAtTheChange();
    void stoppedServiceSleeps();
};

void TestPeriodService::looksEvery50MsWhenNothingIsTold()
{
    Fixture f(false);
    f.service.start();
    QVERIFY(!f.service.waitsForChanges());
    QCOMPARE(f.timer1->interval(), 50);
    QVERIFY(!f.timer1->isSingleShot());
    QTRY_VERIFY(f.looks.count() >= 3);
    QCOMPARE(f.p.wakeSource.asked, 0);
    // A window saved now counts at the next look, without anything told.
    f.window(1, u"1"_s, u"2:00:00"_s, u"4:00:00"_s);
    QTRY_COMPARE(f.requests(), 1);
}

void TestPeriodService::sleepsUntilTheDecisionCanChange()
{
    Fixture f(true);
    f.window(2, u"1"_s, u"3:00:10"_s, u"3:00:30"_s);
    f.window(3, u"1"_s, u"3:20:00"_s, u"3:20:01"_s); // covers no second at all
    f.window(4, u"0"_s, u"3:00:02"_s, u"3:00:30"_s); // not ticked
    f.service.start();
    QVERIFY(f.service.waitsForChanges());
    // The first look 50 ms after the start, and then none.
    QTRY_COMPARE(f.looks.count(), 1);
    QCOMPARE(f.looks.at(0).at(0).toBool(), true);
    QVERIFY(!f.timer1->isActive());
    // Inside from the first second after the start.
    QCOMPARE(f.p.wakeSource.instant, f.in(11));

    f.p.clock.setNow(f.p.wakeSource.instant);
    f.p.wakeSource.fire();
    QCOMPARE(f.requests(), 1);
    // Asked: again in five seconds.
    QCOMPARE(f.p.wakeSource.instant, f.in(5));
    f.p.clock.advance(5000);
    f.p.wakeSource.fire();
    QCOMPARE(f.requests(), 2);
    // The last retry before the end is cut short by the end.
    f.p.clock.advance(5000);
    f.p.wakeSource.fire();
    f.p.clock.advance(5000);
    f.p.wakeSource.fire();
    QCOMPARE(f.requests(), 4);
    QCOMPARE(f.p.wakeSource.instant, f.in(4)); // 3:00:30
    f.p.clock.advance(4000);
    f.p.wakeSource.fire();
    QCOMPARE(f.requests(), 4);
    // Out of it: the same window tomorrow.
    QCOMPARE(f.p.wakeSource.instant, f.in(24 * 3600 - 19));
    QVERIFY(!f.timer1->isActive());
}

void TestPeriodService::wakesForChanges_data()
{
    QTest::addColumn<bool>("store");
    QTest::newRow("store changed") << true;
    QTest::newRow("clock changed") << false;
}

void TestPeriodService::wakesForChanges()
{
    QFETCH(bool, store);
    Fixture f(true);
    f.service.start();
    QTRY_COMPARE(f.looks.count(), 1);
    QVERIFY(!f.p.wakeSource.instant.isValid()); // nothing enabled: no instant

    if (store) {
        f.window(1, u"1"_s, u"2:00:00"_s, u"4:00:00"_s);
        Q_EMIT f.p.wakeSource.storeChanged();
    } else {
        f.window(1, u"1"_s, u"5:00:00"_s, u"6:00:00"_s);
        f.p.clock.setNow(f.p.clock.now().addSecs(2 * 3600 + 1));
        Q_EMIT f.p.wakeSource.clockChanged();
    }
    // At once.
    QCOMPARE(f.looks.count(), 2);
    QCOMPARE(f.requests(), 1);
    QCOMPARE(f.p.wakeSource.instant, f.in(5));
    // After a store change, once more a moment later: a write may be told
    // before it can be read. Never more than that.
    if (store)
        QTRY_COMPARE(f.looks.count(), 3);
    QTRY_VERIFY(!f.timer1->isActive());
    QCOMPARE(f.looks.count(), store ? 3 : 2);
    QCOMPARE(f.requests(), 1);
}

void TestPeriodService::backToLookingWhenNoLongerTold()
{
    Fixture f(true);
    f.service.start();
    QTRY_COMPARE(f.looks.count(), 1);
    // The store's folder went away: the source tells it and nothing more.
    f.p.wakeSource.tells = false;
    Q_EMIT f.p.wakeSource.storeChanged();
    QVERIFY(!f.service.waitsForChanges());
    QVERIFY(f.timer1->isActive());
    QVERIFY(!f.timer1->isSingleShot());
    f.window(1, u"1"_s, u"2:00:00"_s, u"4:00:00"_s);
    QTRY_COMPARE(f.requests(), 1);
}

void TestPeriodService::summerTimeLooksAgainAtTheChange()
{
    const QTimeZone berlin("Europe/Berlin");
    if (!berlin.isValid())
        QSKIP("no zone data on this machine");
    Fixture f(true);
    // At 1:00 on the night the clocks go from 2:00 to 3:00: the window at
    // 4:00 is two hours away, not three. The service looks again at the
    // change, and from there sees the right distance.
    const QDateTime change(QDate(2026, 3, 29), QTime(1, 0), QTimeZone::utc());
    f.p.clock.setNow(QDateTime(QDate(2026, 3, 29), QTime(1, 0), berlin));
    f.window(1, u"1"_s, u"4:00:00"_s, u"5:00:00"_s);
    f.service.start();
    QTRY_COMPARE(f.looks.count(), 1);
    QCOMPARE(f.p.wakeSource.instant.toMSecsSinceEpoch(), change.toMSecsSinceEpoch());

    f.p.clock.setNow(change.toTimeZone(berlin));
    QCOMPARE(f.p.clock.now().time(), QTime(3, 0));
    f.p.wakeSource.fire();
    QCOMPARE(f.p.wakeSource.instant.toMSecsSinceEpoch(),
             change.addSecs(3600 + 1).toMSecsSinceEpoch());
}

void TestPeriodService::stoppedServiceSleeps()
{
    Fixture f(true);
    f.window(1, u"1"_s, u"2:00:00"_s, u"4:00:00"_s);
    f.service.start();
    QTRY_COMPARE(f.requests(), 1);
    f.service.stop();
    QVERIFY(!f.p.wakeSource.instant.isValid());
    QVERIFY(!f.timer1->isActive());
    f.p.clock.advance(60000);
    f.p.wakeSource.fire();
    Q_EMIT f.p.wakeSource.storeChanged();
    Q_EMIT f.p.wakeSource.clockChanged();
    QCOMPARE(f.requests(), 1);
}

QTEST_GUILESS_MAIN(TestPeriodService)
#include "tst_periodservice.moc"
