// The checker of the forbidden windows with a FakeClock and a recording
// power back end: which times of day ask for the forced shutdown, that the
// stored values are read afresh on every tick, and that the system is
// asked again every few seconds, answer or not, but a refusal is told
// once per stay, however late it comes.

#include "FakePlatform.h"
#include "period/PeriodShutdown.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QStringList kForcedShutdown{u"privilege"_s, u"exit 5"_s};

struct Fixture {
    explicit Fixture(const QTime& now = QTime(3, 0, 0))
    {
        reg.InitDefaultSettings();
        at(now);
        QObject::connect(&part, &PeriodShutdown::refused, &part,
                         [this](const Power::Result& result) { told << result; });
    }
    void at(const QTime& now) { p.clock.setNow(QDateTime(QDate(2026, 12, 12), now)); }
    void store(const QString& name, const QString& value)
    {
        reg.RegWriteString(Registry::LocalMachine, Key::Part, name, value);
    }
    // Window n (1 to 4) as the dialog saves it.
    void window(int n, const QString& check, const QString& start, const QString& end)
    {
        store(u"check%1"_s.arg(n), check);
        store(u"Start%1"_s.arg(n), start);
        store(u"End%1"_s.arg(n), end);
    }
    // One tick 50 ms after the last.
    PeriodShutdown::Outcome tick()
    {
        p.clock.advance(50);
        return part.tick();
    }
    int requests() const { return static_cast<int>(p.power.calls.count(u"exit 5"_s)); }

    FakePlatform p;
    ModReg reg{p.registry, p.codePage};
    PeriodShutdown part{p.clock, reg, p.power};
    QList<Power::Result> told;
};

} // namespace

class TestPeriodShutdown : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windows_data();
    void windows();
    void savedChangesCountNextTick();
    void asksAgainEverySecondsTellsOncePerStay();
    void lateAndMissingAnswers();
};

void TestPeriodShutdown::windows_data()
{
    QTest::addColumn<QStringList>("stored"); // check, start, end of windows 1, 2, …
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("asks");

    const QStringList night{u"1"_s, u"0:00:01"_s, u"6:59:59"_s};
    QTest::newRow("00:00:01-06:59:59 at its start: no") << night << QTime(0, 0, 1) << true << false;
    QTest::newRow("one second after the start") << night << QTime(0, 0, 2) << true << true;
    QTest::newRow("in the middle") << night << QTime(3, 30) << true << true;
    QTest::newRow("one second before the end") << night << QTime(6, 59, 58) << true << true;
    QTest::newRow("at its end: no") << night << QTime(6, 59, 59) << true << false;
    QTest::newRow("at midnight: no") << night << QTime(0, 0) << true << false;

    const QStringList across{u"1"_s, u"22:00:00"_s, u"6:00:00"_s};
    QTest::newRow("22:00-06:00 at 23:00 never fires") << across << QTime(23, 0) << true << false;
    QTest::newRow("22:00-06:00 at 03:00 never fires") << across << QTime(3, 0) << true << false;
    QTest::newRow("start equal to end")
        << QStringList{u"1"_s, u"3:00:00"_s, u"3:00:00"_s} << QTime(3, 0) << true << false;

    QTest::newRow("unticked: nothing, service off")
        << QStringList{u"0"_s, u"1:00:00"_s, u"5:00:00"_s} << QTime(3, 0) << false << false;
    QTest::newRow("check not exactly 1")
        << QStringList{u" 1"_s, u"1:00:00"_s, u"5:00:00"_s} << QTime(3, 0) << false << false;
    QTest::newRow("check True is not ticked")
        << QStringList{u"True"_s, u"1:00:00"_s, u"5:00:00"_s} << QTime(3, 0) << false << false;
    QTest::newRow("nothing stored") << QStringList{} << QTime(3, 0) << false << false;
    QTest::newRow("unreadable start never fires")
        << QStringList{u"1"_s, u"one"_s, u"5:00:00"_s} << QTime(3, 0) << true << false;
    QTest::newRow("empty end never fires")
        << QStringList{u"1"_s, u"1:00:00"_s, u""_s} << QTime(3, 0) << true << false;
    QTest::newRow("impossible time never fires")
        << QStringList{u"1"_s, u"1:00:00"_s, u"25:00:00"_s} << QTime(3, 0) << true << false;
    QTest::newRow("window 4 alone")
        << QStringList{u"0"_s, u""_s, u""_s, u""_s,  u""_s,         u""_s,
                       u""_s,  u""_s, u""_s, u"1"_s, u"19:00:00"_s, u"23:59:59"_s}
        << QTime(23, 59, 58) << true << true;
    QTest::newRow("a ticked window elsewhere in the day")
        << QStringList{u"1"_s, u"7:00:00"_s, u"12:59:59"_s, u"0"_s, u"1:00:00"_s, u"5:00:00"_s}
        << QTime(3, 0) << true << false;
}

void TestPeriodShutdown::windows()
{
    QFETCH(QStringList, stored);
    QFETCH(QTime, now);
    QFETCH(bool, enabled);
    QFETCH(bool, asks);
    Fixture f(now);
    for (int i = 0; i + 2 < stored.size(); i += 3)
        f.window(i / 3 + 1, stored[i], stored[i + 1], stored[i + 2]);
    const PeriodShutdown::Outcome outcome = f.part.tick();
    QCOMPARE(outcome.enabled, enabled);
    QCOMPARE(f.p.power.calls, asks ? kForcedShutdown : QStringList{});
    QTRY_COMPARE(f.p.power.answered, asks ? 1 : 0);
    QVERIFY(f.told.isEmpty());
}

void TestPeriodShutdown::savedChangesCountNextTick()
{
    Fixture f(QTime(12, 0));
    f.window(2, u"1"_s, u"13:00:00"_s, u"18:59:59"_s);
    QVERIFY(f.tick().enabled);
    QCOMPARE(f.requests(), 0);
    // The dialog saves an earlier start: the very next tick asks.
    f.store(u"Start2"_s, u"11:00:00"_s);
    f.tick();
    QCOMPARE(f.requests(), 1);
    // Saved unticked: the next tick leaves it alone and the service is off.
    f.store(u"check2"_s, u"0"_s);
    for (int i = 0; i < 200; ++i)
        QVERIFY(!f.tick().enabled);
    QCOMPARE(f.requests(), 1);
}

void TestPeriodShutdown::asksAgainEverySecondsTellsOncePerStay()
{
    Fixture f(QTime(2, 59, 50));
    f.window(1, u"1"_s, u"0:00:01"_s, u"3:00:00"_s);
    f.p.power.refusal = {Power::Refusal::NotAllowed, u"Access denied"_s};

    // Nine seconds inside, a tick every 50 ms: a request at once and one
    // every five seconds; the refusal is told once.
    for (int i = 0; i < 180; ++i)
        f.tick();
    QCOMPARE(f.requests(), 2);
    QTRY_COMPARE(f.p.power.answered, 2);
    QCOMPARE(f.told.size(), 1);
    QCOMPARE(f.told[0].refusal, Power::Refusal::NotAllowed);

    // Out at 03:00:00 and in again: asked and told at once.
    f.at(QTime(3, 0, 0));
    f.part.tick();
    QCOMPARE(f.requests(), 2);
    f.store(u"End1"_s, u"4:00:00"_s);
    f.tick();
    QCOMPARE(f.requests(), 3);
    QTRY_COMPARE(f.told.size(), 2);

    // An accepted request is given its time too: the system is going down.
    Fixture g(QTime(3, 0));
    g.window(1, u"1"_s, u"1:00:00"_s, u"5:00:00"_s);
    for (int i = 0; i < 100; ++i)
        g.tick();
    QCOMPARE(g.requests(), 1);
    g.tick();
    QCOMPARE(g.requests(), 2);
    QTRY_COMPARE(g.p.power.answered, 2);
    QVERIFY(g.told.isEmpty());
}

void TestPeriodShutdown::lateAndMissingAnswers()
{
    Fixture f(QTime(2, 59, 50));
    f.window(1, u"1"_s, u"0:00:01"_s, u"3:00:00"_s);
    f.p.power.hold = true;
    f.p.power.refusal = {Power::Refusal::NoService, u"Timeout"_s};

    // A request without an answer holds back the next for five seconds,
    // and no longer.
    for (int i = 0; i < 100; ++i)
        f.tick();
    QCOMPARE(f.requests(), 1);
    f.tick();
    QCOMPARE(f.requests(), 2);

    // Both refused after the clock left the window: that stay's refusal
    // is told, once.
    f.at(QTime(3, 0, 0));
    f.part.tick();
    f.p.power.answer();
    f.p.power.answer();
    QCOMPARE(f.told.size(), 1);
    QCOMPARE(f.told[0].refusal, Power::Refusal::NoService);

    // The next stay's refusal is its own, told when it comes.
    f.store(u"End1"_s, u"4:00:00"_s);
    f.tick();
    QCOMPARE(f.requests(), 3);
    QCOMPARE(f.told.size(), 1);
    f.p.power.answer();
    QCOMPARE(f.told.size(), 2);

    // A checker that is gone hears no answer.
    auto gone = std::make_unique<PeriodShutdown>(f.p.clock, f.reg, f.p.power);
    gone->tick();
    QCOMPARE(f.requests(), 4);
    gone.reset();
    f.p.power.answer();
    QCOMPARE(f.p.power.answered, 3);
}

QTEST_GUILESS_MAIN(TestPeriodShutdown)
#include "tst_periodshutdown.moc"
