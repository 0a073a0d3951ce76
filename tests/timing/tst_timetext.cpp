// Time texts of the status panel: uptime and countdowns of a day and more,
// the boot clock's rounding, the weekday.

#include "timing/TimeText.h"

#include <QTest>

class TestTimeText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void span_data();
    void span();
    void bootSeconds_data();
    void bootSeconds();
    void weekday();
};

void TestTimeText::span_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00:00");
    QTest::newRow("1 h 2 min 5 s") << qint64(3725) << QStringLiteral("01:02:05");
    QTest::newRow("last second of a day") << qint64(86399) << QStringLiteral("23:59:59");
    QTest::newRow("a day and more: total hours") << qint64(90187) << QStringLiteral("25:03:07");
    QTest::newRow("100 hours") << qint64(360000) << QStringLiteral("100:00:00");
    QTest::newRow("past 2^31 ms of uptime") << qint64(2147485) << QStringLiteral("596:31:25");
    QTest::newRow("negative shows zero") << qint64(-5) << QStringLiteral("00:00:00");
}

void TestTimeText::span()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(TimeText::span(seconds), text);
}

void TestTimeText::bootSeconds_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("below a half") << qint64(3725499) << qint64(3725);
    QTest::newRow("above a half") << qint64(3725501) << qint64(3726);
    QTest::newRow("half to even, up") << qint64(1500) << qint64(2);
    QTest::newRow("half to even, down") << qint64(2500) << qint64(2);
    QTest::newRow("beyond 32 bits") << qint64(5000000000) << qint64(5000000);
}

void TestTimeText::bootSeconds()
{
    QFETCH(qint64, ms);
    QFETCH(qint64, seconds);
    QCOMPARE(TimeText::bootSeconds(ms), seconds);
}

void TestTimeText::weekday()
{
    // 2026-12-14 is a Monday.
    const QStringList names = {QStringLiteral("星期一"), QStringLiteral("星期二"),
                               QStringLiteral("星期三"), QStringLiteral("星期四"),
                               QStringLiteral("星期五"), QStringLiteral("星期六"),
                               QStringLiteral("星期日")};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(TimeText::weekday(QDate(2026, 12, 14).addDays(i)), names[i]);
}

QTEST_GUILESS_MAIN(TestTimeText)
#include "tst_timetext.moc"
