// The countdown timer: what the display shows tick by tick for the inputs
// people type, pause and continue, clear, the colours, the refusal of a
// total that does not fit, and runs on the real timer, one with pauses.

#include "DialogAnswers.h"
#include "FakeClock.h"
#include "RecordingWindowEffects.h"
#include "platform/linux/SystemClock.h"
#include "tools/FrmTimeing.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The clock of every timer but the one on the real timer; it only goes on.
FakeClock s_fake;

struct Timer {
    explicit Timer(const Clock& c = fakeClockFor()) : window(c, effects) {}

    static const Clock& fakeClockFor() { return s_fake; }
    void type(const QString& hours, const QString& minutes)
    {
        child<QLineEdit>("Text1")->setText(hours);
        child<QLineEdit>("Text2")->setText(minutes);
    }
    void press(const char* button) { child<QPushButton>(button)->click(); }
    // One second passes and the timer ticks.
    void second(int seconds = 1)
    {
        s_fake.advance(seconds * 1000);
        window.tick();
    }
    QString display() { return child<QLabel>("Label1")->text(); }
    QString caption() { return child<QPushButton>("Command2")->text(); }
    bool running() { return child<QTimer>("Timer1")->isActive(); }
    template <class W> W* child(const char* name)
    {
        return window.findChild<W*>(QLatin1String(name));
    }

    DialogAnswers answers;
    RecordingWindowEffects effects;
    FrmTimeing window;
};

} // namespace

class TstFrmTimeing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensCentredOnTop();
    void countsDownAndStops_data();
    void countsDownAndStops();
    void pauseAndContinue();
    void clearWhileRunning();
    void startWhilePausedKeepsCaption();
    void lateTickCatchesUp();
    void tooLongIsRefused();
    void coloursPerTick();
    void clickSelectsTheBox();
    void runsOnTheRealTimer();
    void pauseKeepsThePartOfTheSecond();
};

void TstFrmTimeing::opensCentredOnTop()
{
    Timer t;
    QCOMPARE(t.window.windowTitle(), QStringLiteral("倒计时器"));
    QCOMPARE(t.effects.topmost.value(&t.window), true);
    QCOMPARE(t.display(), QStringLiteral("00:00:00"));
    QCOMPARE(t.child<QLineEdit>("Text1")->text(), QStringLiteral("0"));
    QCOMPARE(t.child<QLineEdit>("Text2")->text(), QStringLiteral("30"));
    QVERIFY(!t.running());
}

void TstFrmTimeing::countsDownAndStops_data()
{
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("first");
    // Ticks after the start until the timer stops: the count shows
    // "00:00:00" one tick before.
    QTest::addColumn<int>("stopsAt");
    QTest::newRow("defaults") << "0"
                              << "30"
                              << "00:30:00" << 1802;
    QTest::newRow("1.5 hours") << "1.5"
                               << "0"
                               << "01:30:00" << 5402;
    QTest::newRow("empty boxes") << ""
                                 << ""
                                 << "00:00:00" << 2;
    QTest::newRow("a day and more shows total hours") << "25"
                                                      << "0"
                                                      << "25:00:00" << 90002;
    // The first tick stops it and the display stays as it was.
    QTest::newRow("negative total") << "-1"
                                    << "0"
                                    << "00:00:00" << 1;
}

void TstFrmTimeing::countsDownAndStops()
{
    QFETCH(QString, hours);
    QFETCH(QString, minutes);
    QFETCH(QString, first);
    QFETCH(int, stopsAt);
    Timer t;
    t.type(hours, minutes);
    t.press("Command1");
    QVERIFY(t.running());
    QCOMPARE(t.display(), QStringLiteral("00:00:00")); // not before the tick
    t.second();
    QCOMPARE(t.display(), first);
    // Second by second for half an hour, the rest in one late tick.
    int n = 2;
    for (; n < stopsAt && n < 1802; ++n) {
        t.second();
        QVERIFY2(t.running(), qPrintable(QString::number(n)));
    }
    if (n < stopsAt)
        t.second(stopsAt - n);
    QCOMPARE(t.display(), QStringLiteral("00:00:00"));
    if (stopsAt > 1)
        t.second();
    QVERIFY(!t.running());
    QCOMPARE(t.display(), QStringLiteral("00:00:00"));
    QCOMPARE(t.caption(), QStringLiteral("暂停计时"));
}

void TstFrmTimeing::pauseAndContinue()
{
    Timer t;
    t.press("Command1");
    t.second();
    t.second();
    QCOMPARE(t.display(), QStringLiteral("00:29:59"));
    t.press("Command2");
    QCOMPARE(t.caption(), QStringLiteral(" 继续计时"));
    QVERIFY(!t.running());
    t.second(60);
    QCOMPARE(t.display(), QStringLiteral("00:29:59"));
    t.press("Command2");
    QCOMPARE(t.caption(), QStringLiteral("暂停计时"));
    QVERIFY(t.running());
    t.second();
    QCOMPARE(t.display(), QStringLiteral("00:29:58"));

    // Paused while idle: continuing runs on what is left (nothing here).
    Timer idle;
    idle.press("Command2");
    QCOMPARE(idle.caption(), QStringLiteral(" 继续计时"));
    idle.press("Command2");
    QVERIFY(idle.running());
    idle.second();
    QCOMPARE(idle.display(), QStringLiteral("00:00:00"));
    idle.second();
    QVERIFY(!idle.running());
}

void TstFrmTimeing::clearWhileRunning()
{
    Timer t;
    t.press("Command1");
    t.second();
    t.press("Command2"); // paused
    t.press("Command2"); // on again
    t.press("Command3");
    QCOMPARE(t.display(), QStringLiteral("00:00:00"));
    QCOMPARE(t.caption(), QStringLiteral("暂停计时"));
    QCOMPARE(t.window.count().remaining(), 0);
    // Still running: one more "00:00:00" in a new colour, then it stops.
    QVERIFY(t.running());
    t.second();
    QCOMPARE(t.display(), QStringLiteral("00:00:00"));
    QVERIFY(t.running());
    t.second();
    QVERIFY(!t.running());
}

void TstFrmTimeing::startWhilePausedKeepsCaption()
{
    Timer t;
    t.press("Command1");
    t.second();
    t.press("Command2");
    t.type(QStringLiteral("1"), QStringLiteral("0"));
    t.press("Command1");
    QCOMPARE(t.caption(), QStringLiteral(" 继续计时"));
    QVERIFY(t.running());
    t.second();
    QCOMPARE(t.display(), QStringLiteral("01:00:00"));
}

void TstFrmTimeing::lateTickCatchesUp()
{
    // A tick that comes late, or the first after a suspend, counts every
    // second that passed on the boot clock.
    Timer t;
    t.press("Command1");
    t.second(10);
    QCOMPARE(t.display(), QStringLiteral("00:29:51"));
    t.second(3600);
    QCOMPARE(t.display(), QStringLiteral("00:00:00"));
    QVERIFY(!t.running());
}

void TstFrmTimeing::tooLongIsRefused()
{
    Timer t;
    t.press("Command1");
    t.second();
    t.type(QStringLiteral("596524"), QStringLiteral("0"));
    t.press("Command1");
    QCOMPARE(t.answers.asked.size(), 1);
    QCOMPARE(t.answers.asked[0].title, QStringLiteral("错误提示"));
    QCOMPARE(t.answers.asked[0].icon, Dialogs::Icon::Warning);
    // The running count goes on untouched.
    QCOMPARE(t.window.count().remaining(), 1799);
    t.second();
    QCOMPARE(t.display(), QStringLiteral("00:29:59"));
}

void TstFrmTimeing::coloursPerTick()
{
    Timer t;
    QList<double> draws{0.0, 0.5, 0.9999999, 0.25, 0.75, 0.1};
    t.window.setRandom([&draws] { return draws.takeFirst(); });
    t.press("Command1");
    t.second();
    // 127.5 goes to the even 128.
    QCOMPARE(t.window.colour(), QColor(0, 128, 255));
    t.second();
    QCOMPARE(t.window.colour(), QColor(64, 191, 26));

    Timer real;
    real.press("Command1");
    QSet<QRgb> seen;
    for (int n = 0; n < 20; ++n) {
        real.second();
        const QColor c = real.window.colour();
        QVERIFY(c.red() >= 0 && c.red() <= 255 && c.green() >= 0 && c.green() <= 255 &&
                c.blue() >= 0 && c.blue() <= 255);
        seen << c.rgb();
    }
    QVERIFY(seen.size() > 10);
}

void TstFrmTimeing::clickSelectsTheBox()
{
    Timer t;
    t.window.show();
    auto* hours = t.child<QLineEdit>("Text2");
    hours->deselect();
    QTest::mouseClick(hours, Qt::LeftButton);
    QCOMPARE(hours->selectedText(), QStringLiteral("30"));
}

void TstFrmTimeing::runsOnTheRealTimer()
{
    SystemClock clock;
    Timer t(clock);
    t.type(QStringLiteral("0"), QStringLiteral("0.05")); // 3 s
    t.press("Command1");
    QTRY_COMPARE_WITH_TIMEOUT(t.display(), QStringLiteral("00:00:03"), 4000);
    QTRY_COMPARE_WITH_TIMEOUT(t.display(), QStringLiteral("00:00:00"), 6000);
    QTRY_VERIFY_WITH_TIMEOUT(!t.running(), 4000);
}

void TstFrmTimeing::pauseKeepsThePartOfTheSecond()
{
    // Paused just after a number shows and continued late in a later
    // second: the next number must still take a whole second of running,
    // not just what is left of the wall clock's second.
    SystemClock clock;
    Timer t(clock);
    QElapsedTimer wall;
    wall.start();
    QHash<QString, qint64> shownAt;
    connect(t.child<QTimer>("Timer1"), &QTimer::timeout, this, [&] {
        if (!shownAt.contains(t.display()))
            shownAt.insert(t.display(), wall.elapsed());
    });
    t.type(QStringLiteral("0"), QStringLiteral("1"));
    t.press("Command1");
    const std::pair<const char*, const char*> pauses[] = {{"00:00:59", "00:00:58"},
                                                          {"00:00:57", "00:00:56"}};
    for (const auto& [number, following] : pauses) {
        const QString shown = QLatin1String(number);
        QTRY_VERIFY_WITH_TIMEOUT(shownAt.contains(shown), 4000);
        const qint64 since = shownAt.value(shown);
        t.press("Command2");
        const qint64 pausedAt = wall.elapsed();
        QTRY_VERIFY_WITH_TIMEOUT(wall.elapsed() - since >= 1850, 4000);
        QCOMPARE(t.display(), shown);
        t.press("Command2");
        const qint64 resumedAt = wall.elapsed();
        QTRY_VERIFY_WITH_TIMEOUT(t.display() != shown, 3000);
        const qint64 running = (pausedAt - since) + (shownAt.value(t.display()) - resumedAt);
        QVERIFY2(running >= 900,
                 qPrintable(QStringLiteral("%1 ran %2 ms").arg(shown).arg(running)));
        QCOMPARE(t.display(), QLatin1String(following));
    }
}

QTEST_MAIN(TstFrmTimeing)
#include "tst_frmtimeing.moc"
