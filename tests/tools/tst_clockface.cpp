// The desktop tools' rules without windows: the clock's digits and stored
// place, the note's place and hover rule, the countdown timer's total, and
// the web addresses the program agrees to open.

#include "RecordingShell.h"
#include "platform/WebPage.h"
#include "tools/ClockFace.h"
#include "tools/CountdownTimer.h"
#include "tools/NotePlacement.h"

#include <QTest>

#include <optional>

using OptPoint = std::optional<QPoint>;
using OptSeconds = std::optional<std::int32_t>;
Q_DECLARE_METATYPE(OptPoint)
Q_DECLARE_METATYPE(OptSeconds)

class TstClockFace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void digitsOfTimeAndDate();
    void spokenTimeAndDate_data();
    void spokenTimeAndDate();
    void storedPosition_data();
    void storedPosition();
    void reachable_data();
    void reachable();
    void notePlacement_data();
    void notePlacement();
    void noteHoverIsStrict_data();
    void noteHoverIsStrict();
    void timerTotal_data();
    void timerTotal();
    void webAddresses_data();
    void webAddresses();
};

void TstClockFace::digitsOfTimeAndDate()
{
    const auto d = ClockFace::digits(QDateTime(QDate(2010, 3, 5), QTime(9, 5, 7)));
    const std::array<int, 14> expected{0, 9, 0, 5, 0, 7, 0, 3, 0, 5, 2, 0, 1, 0};
    QCOMPARE(d, expected);
    const auto late = ClockFace::digits(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)));
    const std::array<int, 14> lateExpected{2, 3, 5, 9, 5, 8, 1, 2, 3, 1, 1, 9, 9, 9};
    QCOMPARE(late, lateExpected);
}

void TstClockFace::spokenTimeAndDate_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("evening, a Sunday") << QDateTime(QDate(2026, 12, 13), QTime(21, 45, 3))
                                       << QStringLiteral("时间 21:45:03,2026年12月13日 星期日");
    // The time keeps the strip's leading zeros; the date is said as a
    // person says it, without them.
    QTest::newRow("just after midnight, a Monday")
        << QDateTime(QDate(2027, 1, 4), QTime(0, 0, 9))
        << QStringLiteral("时间 00:00:09,2027年1月4日 星期一");
    QTest::newRow("leap day") << QDateTime(QDate(2028, 2, 29), QTime(12, 30, 0))
                              << QStringLiteral("时间 12:30:00,2028年2月29日 星期二");
}

void TstClockFace::spokenTimeAndDate()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, spoken);
    QCOMPARE(ClockFace::spoken(now), spoken);
}

void TstClockFace::storedPosition_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    QTest::addColumn<OptPoint>("expected");
    QTest::newRow("whole twips") << "1500"
                                 << "3000" << OptPoint(QPoint(100, 200));
    QTest::newRow("negative, as a window half off the left") << "-435"
                                                             << "60" << OptPoint(QPoint(-29, 4));
    QTest::newRow("single-precision text") << "1.5E+03"
                                           << " 3000 " << OptPoint(QPoint(100, 200));
    QTest::newRow("never stored") << ""
                                  << "" << OptPoint();
    QTest::newRow("only one stored") << "1500"
                                     << "" << OptPoint();
    QTest::newRow("not a number") << "abc"
                                  << "3000" << OptPoint();
    QTest::newRow("nan") << "nan"
                         << "3000" << OptPoint();
    QTest::newRow("infinite") << "1500"
                              << "inf" << OptPoint();
    QTest::newRow("far beyond any screen") << "1e30"
                                           << "3000" << OptPoint();
}

void TstClockFace::storedPosition()
{
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(OptPoint, expected);
    QCOMPARE(ClockFace::storedPosition(left, top), expected);
    if (expected) {
        // What the clock writes at close reads back as the same place.
        QCOMPARE(ClockFace::storedPosition(ClockFace::storedText(expected->x()),
                                           ClockFace::storedText(expected->y())),
                 expected);
    }
}

void TstClockFace::reachable_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("expected");
    // Two monitors side by side, the second one lower and smaller.
    QTest::newRow("first monitor") << QPoint(100, 100) << true;
    QTest::newRow("half off the left edge") << QPoint(-150, 100) << true;
    QTest::newRow("second monitor") << QPoint(1500, 400) << true;
    QTest::newRow("below the second monitor's top, beside the first") << QPoint(1000, 700) << true;
    QTest::newRow("where a removed third monitor was") << QPoint(2400, 300) << false;
    QTest::newRow("a sliver left on screen") << QPoint(1262, 100) << true;
    QTest::newRow("too little left on screen") << QPoint(-305, 100) << false;
    QTest::newRow("above every screen") << QPoint(100, -40) << false;
    QTest::newRow("gap under the second monitor's top") << QPoint(1400, 120) << false;
}

void TstClockFace::reachable()
{
    QFETCH(QPoint, at);
    QFETCH(bool, expected);
    const QList<QRect> screens{QRect(0, 0, 1280, 800), QRect(1280, 160, 1024, 768)};
    QCOMPARE(ClockFace::reachable(QRect(at, QSize(313, 42)), screens), expected);
}

void TstClockFace::notePlacement_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("1280 x 800") << QRect(0, 0, 1280, 800) << QPoint(1280 - 264, (800 - 280) / 3);
    QTest::newRow("1024 x 768") << QRect(0, 0, 1024, 768) << QPoint(1024 - 264, 162);
    QTest::newRow("screen right of another")
        << QRect(1280, 0, 1920, 1080) << QPoint(1280 + 1920 - 264, 266);
}

void TstClockFace::notePlacement()
{
    QFETCH(QRect, screen);
    QFETCH(QPoint, expected);
    QCOMPARE(NotePlacement::place(screen, QSize(264, 280)), expected);
}

void TstClockFace::noteHoverIsStrict_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<bool>("over");
    // The note at 100, 50, 200 × 100.
    QTest::newRow("middle") << QPoint(200, 100) << true;
    QTest::newRow("on the left edge") << QPoint(100, 100) << false;
    QTest::newRow("one in from the left") << QPoint(101, 100) << true;
    QTest::newRow("on the top edge") << QPoint(200, 50) << false;
    QTest::newRow("one in from the top") << QPoint(200, 51) << true;
    QTest::newRow("last column") << QPoint(299, 100) << true;
    QTest::newRow("just past the right") << QPoint(300, 100) << false;
    QTest::newRow("last row") << QPoint(200, 149) << true;
    QTest::newRow("just below") << QPoint(200, 150) << false;
}

void TstClockFace::noteHoverIsStrict()
{
    QFETCH(QPoint, pointer);
    QFETCH(bool, over);
    QCOMPARE(NotePlacement::over(QRect(100, 50, 200, 100), pointer), over);
}

void TstClockFace::timerTotal_data()
{
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<OptSeconds>("expected");
    QTest::newRow("defaults") << "0"
                              << "30" << OptSeconds(1800);
    QTest::newRow("one and a half hours") << "1.5"
                                          << "0" << OptSeconds(5400);
    QTest::newRow("empty boxes") << ""
                                 << "" << OptSeconds(0);
    QTest::newRow("leading number only") << " 2h"
                                         << "5分" << OptSeconds(7500);
    QTest::newRow("not numbers") << "abc"
                                 << "-" << OptSeconds(0);
    QTest::newRow("negative") << "-1"
                              << "0" << OptSeconds(-3600);
    QTest::newRow("half a second up to even") << "0"
                                              << "0.125" << OptSeconds(8);
    QTest::newRow("half a second down to even") << "0"
                                                << "0.375" << OptSeconds(22);
    QTest::newRow("largest that fits") << "596523"
                                       << "14.1" << OptSeconds(2147483646);
    QTest::newRow("one second too many") << "596523"
                                         << "14.13" << OptSeconds();
    QTest::newRow("far too many hours") << "99999999999"
                                        << "0" << OptSeconds();
    QTest::newRow("far too many below zero") << "-596524"
                                             << "0" << OptSeconds();
    QTest::newRow("beyond a double") << "1e400"
                                     << "0" << OptSeconds();
}

void TstClockFace::timerTotal()
{
    QFETCH(QString, hours);
    QFETCH(QString, minutes);
    QFETCH(OptSeconds, expected);
    QCOMPARE(CountdownTimer::total(hours, minutes), expected);
}

void TstClockFace::webAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("the product site") << WebPage::productSite() << true;
    QTest::newRow("http") << "http://www.example.org/a?b=c" << true;
    QTest::newRow("https, upper-case scheme") << "HTTPS://example.net/" << true;
    QTest::newRow("a local file") << "file:///etc/passwd" << false;
    QTest::newRow("a bare path") << "/usr/bin/xterm" << false;
    QTest::newRow("another scheme") << "javascript:alert(1)" << false;
    QTest::newRow("no host") << "http://" << false;
    QTest::newRow("empty") << "" << false;
}

void TstClockFace::webAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    RecordingShell shell;
    QCOMPARE(WebPage::open(shell, address), opened);
    QCOMPARE(shell.opened.size(), opened ? 1 : 0);
    if (opened)
        QVERIFY(shell.opened.constFirst().startsWith(u"http", Qt::CaseInsensitive));
}

QTEST_GUILESS_MAIN(TstClockFace)
#include "tst_clockface.moc"
