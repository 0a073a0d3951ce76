// Time texts as the store holds them: what is written, and which texts
// read back as which time of day.

#include "settings/StoredTime.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestStoredTime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void written();
    void read_data();
    void read();
};

void TestStoredTime::written()
{
    QCOMPARE(StoredTime::timeText(QTime(7, 0, 5)), u"7:00:05"_s);
    QCOMPARE(StoredTime::dateTimeText(QDateTime(QDate(2026, 1, 2), QTime(22, 30, 0))),
             u"2026/1/2 22:30:00"_s);
}

void TestStoredTime::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("time"); // invalid: not a time

    QTest::newRow("date-time") << u"2026/12/12 22:30:00"_s << QTime(22, 30, 0);
    QTest::newRow("short parts") << u"2026/1/2 7:05:09"_s << QTime(7, 5, 9);
    QTest::newRow("leading zeros, dashes") << u"2026-01-02 07:05:09"_s << QTime(7, 5, 9);
    QTest::newRow("bare time") << u"21:30:00"_s << QTime(21, 30, 0);
    QTest::newRow("no seconds") << u"21:30"_s << QTime(21, 30, 0);
    QTest::newRow("bare date: midnight") << u"2026/12/12"_s << QTime(0, 0, 0);
    QTest::newRow("blanks around") << u"  8:00:00 "_s << QTime(8, 0, 0);
    QTest::newRow("empty") << QString() << QTime();
    QTest::newRow("hour 24") << u"24:00:00"_s << QTime();
    QTest::newRow("minute 60") << u"12:60:00"_s << QTime();
    QTest::newRow("30 February") << u"2026/2/30 8:00:00"_s << QTime();
    QTest::newRow("date glued to time") << u"2026/12/128:00:00"_s << QTime();
    QTest::newRow("mixed separators") << u"2026/12-12 8:00:00"_s << QTime();
    QTest::newRow("words") << u"明天 8:00"_s << QTime();
}

void TestStoredTime::read()
{
    QFETCH(QString, text);
    QFETCH(QTime, time);
    const std::optional<QTime> got = StoredTime::timeOfDay(text);
    QCOMPARE(got.has_value(), time.isValid());
    if (got)
        QCOMPARE(*got, time);
}

QTEST_GUILESS_MAIN(TestStoredTime)
#include "tst_storedtime.moc"
