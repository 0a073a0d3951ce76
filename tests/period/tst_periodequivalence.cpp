// The period service sleeps until the next instant at which its decision
// can change, where the program used to look every 50 ms. Here both run
// through the same simulated hours on a FakeClock - windows that begin and
// end, windows saved from outside at random moments, the clock set forward
// and back, the time zone changed - and the service must ask for the same
// shutdowns and show the same label as the 50 ms look, each no later and
// at most 50 ms earlier.

#include "FakePlatform.h"
#include "period/PeriodService.h"
#include "period/PeriodShutdown.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kLookMs = 50;
constexpr qint64 kNever = std::numeric_limits<qint64>::max();

// What happens from outside, at a moment of the simulation.
struct Happening {
    enum Kind { Write, Step, Zone };
    qint64 atMs = 0;
    Kind kind = Write;
    QString name;
    QString value;
    qint64 shiftMs = 0; // Step and Zone: how far the local time jumps
};

struct Scenario {
    QDateTime start;
    qint64 spanMs = 0;
    QList<std::pair<QString, QString>> stored; // before the start
    QList<Happening> happenings;               // in time order
};

// What a run saw: when the shutdown was asked for, and when the label
// turned (and to what).
struct Seen {
    QList<qint64> requests;
    QList<std::pair<qint64, bool>> label;
    int looks = 0;
    bool fellBack = false; // the service went back to looking every 50 ms
};

QString timeText(const QTime& t)
{
    return t.toString(u"H:mm:ss"_s);
}

Scenario makeScenario(quint32 seed, const QTime& from, int minutes, int writes, int steps,
                      int zones)
{
    QRandomGenerator random(seed);
    Scenario s;
    // Kept in UTC: the simulation needs no zone of the machine, and looks
    // up none a million times.
    s.start = QDateTime(QDate(2026, 12, 12), from, QTimeZone::utc());
    s.spanMs = qint64(minutes) * 60 * 1000;
    auto aroundStart = [&](qint64 atMs, int spreadS) {
        return timeText(
            s.start.addMSecs(atMs).addSecs(random.bounded(-spreadS, spreadS + 1)).time());
    };
    // Four windows that begin and end within the hours simulated, one of
    // them unticked.
    for (int n = 1; n <= PeriodShutdown::Windows; ++n) {
        const qint64 begin = random.bounded(qint64(0), s.spanMs);
        const QTime start = s.start.addMSecs(begin).time();
        s.stored.append({u"Start%1"_s.arg(n), timeText(start)});
        // One that would run past midnight ends with the day.
        const int length = random.bounded(2, 1200);
        const QTime end =
            start.secsTo(QTime(23, 59, 59)) < length ? QTime(23, 59, 59) : start.addSecs(length);
        s.stored.append({u"End%1"_s.arg(n), timeText(end)});
        s.stored.append({u"check%1"_s.arg(n), n == 4 ? u"0"_s : u"1"_s});
    }
    for (int i = 0; i < writes; ++i) {
        Happening h;
        h.atMs = random.bounded(qint64(0), s.spanMs);
        const int n = random.bounded(1, PeriodShutdown::Windows + 1);
        switch (random.bounded(9)) {
        case 0:
            h.name = u"check%1"_s.arg(n);
            h.value = random.bounded(2) ? u"1"_s : u"0"_s;
            break;
        case 1:
        case 2:
            h.name = u"Start%1"_s.arg(n);
            h.value = aroundStart(h.atMs, 300);
            break;
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            h.name = u"End%1"_s.arg(n);
            h.value = aroundStart(h.atMs + 300 * 1000, 300);
            break;
        default:
            // A time nobody can read: that window covers nothing.
            h.name = u"End%1"_s.arg(n);
            h.value = u"25:61:00"_s;
            break;
        }
        s.happenings.append(h);
    }
    for (int i = 0; i < steps; ++i) {
        Happening h;
        h.kind = Happening::Step;
        h.atMs = random.bounded(qint64(0), s.spanMs);
        // Forward and back by up to ten minutes, to the millisecond, so that
        // the clock stays among the windows.
        const qint64 by = random.bounded(qint64(1000), qint64(10 * 60 * 1000));
        h.shiftMs = i % 2 ? -by : by;
        s.happenings.append(h);
    }
    for (int i = 0; i < zones; ++i) {
        Happening h;
        h.kind = Happening::Zone;
        h.atMs = random.bounded(qint64(0), s.spanMs);
        // A quarter of an hour to an hour east or west (zones differ by
        // quarters), back and forth.
        const int quarters = random.bounded(1, 5);
        h.shiftMs = qint64(i % 2 ? -quarters : quarters) * 15 * 60 * 1000;
        s.happenings.append(h);
    }
    std::stable_sort(s.happenings.begin(), s.happenings.end(),
                     [](const Happening& a, const Happening& b) { return a.atMs < b.atMs; });
    return s;
}

struct Bench {
    explicit Bench(const Scenario& s)
    {
        reg.InitDefaultSettings();
        p.clock.setNow(s.start);
        for (const auto& [name, value] : s.stored)
            reg.RegWriteString(Registry::LocalMachine, Key::Part, name, value);
    }
    // Applies a happening at the present simulated moment; true when it
    // was the store.
    bool apply(const Happening& h)
    {
        if (h.kind == Happening::Write) {
            reg.RegWriteString(Registry::LocalMachine, Key::Part, h.name, h.value);
            return true;
        }
        // The wall clock (or the local time of a new zone) jumps; the boot
        // clock goes on.
        p.clock.setNow(p.clock.now().addMSecs(h.shiftMs));
        return false;
    }
    void advanceTo(qint64 ms)
    {
        p.clock.advance(ms - now);
        now = ms;
    }
    int requests() const { return static_cast<int>(p.power.calls.count(u"exit 5"_s)); }
    void see(Seen& seen, int before, bool enabled)
    {
        for (int i = before; i < requests(); ++i)
            seen.requests.append(now);
        if (seen.label.isEmpty() || seen.label.last().second != enabled)
            seen.label.append({now, enabled});
    }

    FakePlatform p;
    ModReg reg{p.registry, p.codePage};
    qint64 now = 0;
};

// The program as it was: a look every 50 ms of the boot clock.
Seen lookEvery50Ms(const Scenario& s)
{
    Bench b(s);
    PeriodShutdown part(b.p.clock, b.reg, b.p.power);
    Seen seen;
    qsizetype next = 0;
    for (qint64 t = kLookMs; t <= s.spanMs; t += kLookMs) {
        for (; next < s.happenings.size() && s.happenings[next].atMs <= t; ++next) {
            b.advanceTo(s.happenings[next].atMs);
            b.apply(s.happenings[next]);
        }
        b.advanceTo(t);
        const int before = b.requests();
        b.see(seen, before, part.tick().enabled);
        ++seen.looks;
    }
    return seen;
}

// The service: time jumps to the instant it asked to be woken at, to the
// next happening (told by the wake source as it happens), or to its Timer1.
Seen wakeWhenAsked(const Scenario& s)
{
    Bench b(s);
    b.p.wakeSource.tells = true;
    PeriodService service(b.p.clock, b.reg, b.p.power, b.p.wakeSource);
    auto* timer1 = service.findChild<QTimer*>(u"Timer1"_s);
    Seen seen;
    int before = 0;
    QObject::connect(&service, &PeriodService::checked, [&](bool enabled) {
        b.see(seen, before, enabled);
        before = b.requests();
        ++seen.looks;
    });
    // Timer1 runs on the real event loop; here it is due interval ms of
    // simulated time after it was started.
    qint64 timer1Due = kNever;
    auto noteTimer1 = [&] { timer1Due = timer1->isActive() ? b.now + timer1->interval() : kNever; };

    service.start();
    noteTimer1();
    qsizetype next = 0;
    for (;;) {
        const qint64 happening = next < s.happenings.size() ? s.happenings[next].atMs : kNever;
        const QDateTime instant = b.p.wakeSource.instant;
        const qint64 wake = instant.isValid()
                                ? b.now + std::max<qint64>(0, b.p.clock.now().msecsTo(instant))
                                : kNever;
        const qint64 at = std::min({happening, wake, timer1Due});
        if (at > s.spanMs)
            break;
        b.advanceTo(at);
        if (!service.waitsForChanges()) {
            seen.fellBack = true;
            break;
        }
        if (at == happening) {
            const Happening& h = s.happenings[next++];
            if (b.apply(h)) {
                Q_EMIT b.p.wakeSource.storeChanged();
                noteTimer1();
            } else {
                Q_EMIT b.p.wakeSource.clockChanged();
            }
        } else if (at == timer1Due) {
            timer1->stop();
            timer1Due = kNever;
            service.check();
        } else {
            b.p.wakeSource.fire();
        }
    }
    return seen;
}

template <typename T, typename Time>
void compareTimes(const QList<T>& old, const QList<T>& now, Time time, const char* what)
{
    const auto describe = [&](const QList<T>& list) {
        QStringList times;
        for (const T& item : list)
            times << QString::number(time(item));
        return times.join(u' ');
    };
    QVERIFY2(old.size() == now.size(), qPrintable(u"%1: every 50 ms [%2], woken [%3]"_s.arg(
                                           QLatin1StringView(what), describe(old), describe(now))));
    for (qsizetype i = 0; i < old.size(); ++i) {
        const qint64 late = time(old[i]) - time(now[i]);
        QVERIFY2(late >= 0 && late <= kLookMs,
                 qPrintable(u"%1 %2: every 50 ms at %3, woken at %4"_s.arg(QLatin1StringView(what))
                                .arg(i)
                                .arg(time(old[i]))
                                .arg(time(now[i]))));
    }
}

} // namespace

class TestPeriodEquivalence : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameAsLookingEvery50Ms_data();
    void sameAsLookingEvery50Ms();
};

void TestPeriodEquivalence::sameAsLookingEvery50Ms_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QTime>("from");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("writes");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("zones");

    // Twenty minutes a row keep the 50 ms looks to a few seconds of the
    // processor; the windows are made to begin and end within them.
    QTest::newRow("windows begin and end") << 1u << QTime(8, 0) << 20 << 0 << 0 << 0;
    QTest::newRow("saved from outside") << 2u << QTime(13, 30) << 20 << 40 << 0 << 0;
    QTest::newRow("saved again and again") << 3u << QTime(2, 0) << 10 << 200 << 0 << 0;
    QTest::newRow("clock set forward and back") << 4u << QTime(17, 0) << 20 << 10 << 20 << 0;
    QTest::newRow("time zone changed") << 5u << QTime(20, 0) << 20 << 0 << 0 << 20;
    QTest::newRow("over midnight") << 6u << QTime(23, 50) << 20 << 20 << 2 << 2;
    QTest::newRow("everything at once") << 7u << QTime(11, 0) << 20 << 40 << 5 << 5;
}

void TestPeriodEquivalence::sameAsLookingEvery50Ms()
{
    QFETCH(quint32, seed);
    QFETCH(QTime, from);
    QFETCH(int, minutes);
    QFETCH(int, writes);
    QFETCH(int, steps);
    QFETCH(int, zones);

    const Scenario s = makeScenario(seed, from, minutes, writes, steps, zones);
    const Seen old = lookEvery50Ms(s);
    const Seen now = wakeWhenAsked(s);
    QVERIFY(!now.fellBack);
    // The scenario is worth its time: windows were entered.
    QVERIFY(!old.requests.isEmpty());
    compareTimes(
        old.requests, now.requests, [](qint64 t) { return t; }, "request");
    compareTimes(
        old.label, now.label, [](const std::pair<qint64, bool>& l) { return l.first; }, "label");
    for (qsizetype i = 0; i < old.label.size(); ++i)
        QCOMPARE(now.label[i].second, old.label[i].second);
    // And it slept: far fewer looks than every 50 ms.
    QVERIFY2(now.looks * 20 < old.looks,
             qPrintable(u"%1 looks against %2"_s.arg(now.looks).arg(old.looks)));
}

QTEST_GUILESS_MAIN(TestPeriodEquivalence)
#include "tst_periodequivalence.moc"
