#include "lunar/DateInput.h"
#include "lunar/NongLi.h"

#include <QFile>
#include <QSet>
#include <QTest>

using NongLi::GetLunarDate;
using NongLi::GetSolarFestival;

class TestNongLi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lunarDate_data();
    void lunarDate();
    void modes_data();
    void modes();
    void outsideTable_data();
    void outsideTable();
    void wholeRange();
    void solarFestival_data();
    void solarFestival();
    void dateInput_data();
    void dateInput();
};

void TestNongLi::lunarDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("mode0");
    QTest::addColumn<QString>("mode3");

    auto row = [](const char* name, QDate date, const char16_t* mode0, const char16_t* mode3) {
        QTest::newRow(name) << date << QString::fromUtf16(mode0) << QString::fromUtf16(mode3);
    };
    row("first day of the table", {1900, 1, 31}, u"庚子年(鼠)正月初一", u"春节");
    row("1900-02-28, no leap day in 1900", {1900, 2, 28}, u"庚子年(鼠)正月廿九", u"");
    row("1900-03-01", {1900, 3, 1}, u"庚子年(鼠)二月初一", u"");
    row("1921-02-08", {1921, 2, 8}, u"辛酉年(鸡)正月初一", u"春节");
    row("1950 spring festival", {1950, 2, 17}, u"庚寅年(虎)正月初一", u"春节");
    row("1984 leap tenth month", {1984, 11, 23}, u"甲子年(鼠)闰十月初一", u"");
    row("2000-02-29", {2000, 2, 29}, u"庚辰年(龙)正月廿五", u"");
    row("2000-03-01", {2000, 3, 1}, u"庚辰年(龙)正月廿六", u"");
    row("2006 leap seventh month, qixi", {2006, 8, 30}, u"丙戌年(狗)闰七月初七", u"七夕节");
    row("2006 leap seventh month, zhongyuan", {2006, 9, 7}, u"丙戌年(狗)闰七月十五", u"中元节");
    row("2009 fifth month, duanwu", {2009, 5, 28}, u"己丑年(牛)五月初五", u"端午节");
    row("2009 last of the fifth month", {2009, 6, 22}, u"己丑年(牛)五月三十", u"");
    row("2009 leap fifth month begins", {2009, 6, 23}, u"己丑年(牛)闰五月初一", u"");
    row("2009 leap fifth month, duanwu again", {2009, 6, 27}, u"己丑年(牛)闰五月初五", u"端午节");
    row("2009 leap fifth month ends", {2009, 7, 21}, u"己丑年(牛)闰五月廿九", u"");
    row("2009 sixth month", {2009, 7, 22}, u"己丑年(牛)六月初一", u"");
    row("early January, previous lunar year", {2010, 1, 1}, u"己丑年(牛)十一月十七", u"");
    row("spring festival 2010", {2010, 2, 14}, u"庚寅年(虎)正月初一", u"春节");
    row("lantern festival", {2010, 2, 28}, u"庚寅年(虎)正月十五", u"元宵节");
    row("qixi", {2010, 8, 16}, u"庚寅年(虎)七月初七", u"七夕节");
    row("zhongyuan", {2010, 8, 24}, u"庚寅年(虎)七月十五", u"中元节");
    row("mid-autumn", {2010, 9, 22}, u"庚寅年(虎)八月十五", u"中秋节");
    row("double ninth", {2010, 10, 16}, u"庚寅年(虎)九月初九", u"重阳节");
    row("eve of a 30-day twelfth month", {2011, 2, 2}, u"庚寅年(虎)腊月三十", u"除夕");
    row("laba", {2012, 1, 1}, u"辛卯年(兔)腊月初八", u"腊八节");
    row("xiaonian", {2012, 1, 16}, u"辛卯年(兔)腊月廿三", u"小年");
    row("last of a 29-day twelfth month, no eve", {2013, 2, 9}, u"壬辰年(龙)腊月廿九", u"");
    row("spring festival 2013", {2013, 2, 10}, u"癸巳年(蛇)正月初一", u"春节");
    row("2014 leap ninth month", {2014, 10, 24}, u"甲午年(马)闰九月初一", u"");
    row("2019-12-31", {2019, 12, 31}, u"己亥年(猪)腊月初六", u"");
    row("last day of the old table", {2021, 2, 11}, u"庚子年(鼠)腊月三十", u"除夕");
    row("first day past the old table", {2021, 2, 12}, u"辛丑年(牛)正月初一", u"春节");
    row("spring festival 2025", {2025, 1, 29}, u"乙巳年(蛇)正月初一", u"春节");
    row("2033 eleventh month ends", {2033, 12, 21}, u"癸丑年(牛)十一月三十", u"");
    row("2033 leap eleventh month begins", {2033, 12, 22}, u"癸丑年(牛)闰十一月初一", u"");
    row("2033 leap eleventh month ends", {2034, 1, 19}, u"癸丑年(牛)闰十一月廿九", u"");
    row("2033 twelfth month after the leap", {2034, 1, 20}, u"癸丑年(牛)腊月初一", u"");
    row("spring festival 2057", {2057, 2, 4}, u"丁丑年(牛)正月初一", u"春节");
    row("spring festival 2100", {2100, 2, 9}, u"庚申年(猴)正月初一", u"春节");
    row("2100-02-28, no leap day in 2100", {2100, 2, 28}, u"庚申年(猴)正月二十", u"");
    row("2100-03-01 not shifted", {2100, 3, 1}, u"庚申年(猴)正月廿一", u"");
    row("2100-12-31", {2100, 12, 31}, u"庚申年(猴)腊月初一", u"");
    row("last day of the table", {2101, 1, 28}, u"庚申年(猴)腊月廿九", u"");
}

void TestNongLi::lunarDate()
{
    QFETCH(QDate, date);
    QFETCH(QString, mode0);
    QFETCH(QString, mode3);
    QCOMPARE(GetLunarDate(date, 0), mode0);
    QCOMPARE(GetLunarDate(date, 3), mode3);
    // A time of day that comes with the date changes nothing.
    QCOMPARE(GetLunarDate(QDateTime(date, QTime(23, 59, 59)).date(), 0), mode0);
}

void TestNongLi::modes_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");

    const QDate springFestival(2010, 2, 14);
    const QDate leapDuanwu(2009, 6, 27);
    QTest::newRow("0 all") << springFestival << 0 << QStringLiteral("庚寅年(虎)正月初一");
    QTest::newRow("1 year") << springFestival << 1 << QStringLiteral("庚寅年(虎)");
    QTest::newRow("2 month and day") << springFestival << 2 << QStringLiteral("正月初一");
    QTest::newRow("3 festival") << springFestival << 3 << QStringLiteral("春节");
    QTest::newRow("4 month") << springFestival << 4 << QStringLiteral("正月");
    QTest::newRow("5 day") << springFestival << 5 << QStringLiteral("初一");
    QTest::newRow("2 leap month and day") << leapDuanwu << 2 << QStringLiteral("闰五月初五");
    QTest::newRow("4 leap month") << leapDuanwu << 4 << QStringLiteral("闰五月");
    QTest::newRow("6") << springFestival << 6 << QString();
    QTest::newRow("7") << springFestival << 7 << QString();
    QTest::newRow("-1") << springFestival << -1 << QString();
    QTest::newRow("32767") << springFestival << 32767 << QString();
}

void TestNongLi::modes()
{
    QFETCH(QDate, date);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    QCOMPARE(GetLunarDate(date, mode), expected);
}

void TestNongLi::outsideTable_data()
{
    QTest::addColumn<QDate>("date");
    QTest::newRow("day before the table") << QDate(1900, 1, 30);
    QTest::newRow("day after the table") << QDate(2101, 1, 29);
    QTest::newRow("long before") << QDate(1, 1, 1);
    QTest::newRow("long after") << QDate(9999, 12, 31);
    QTest::newRow("before the common era") << QDate(-4713, 1, 1);
    QTest::newRow("invalid") << QDate();
}

void TestNongLi::outsideTable()
{
    QFETCH(QDate, date);
    QVERIFY(!NongLi::ToLunar(date));
    for (int mode = 0; mode <= 5; ++mode)
        QCOMPARE(GetLunarDate(date, mode), QString());
}

// Walks the data file month by month from 1900-01-31 with plain date
// arithmetic and holds every day of the range against the conversion.
void TestNongLi::wholeRange()
{
    QFile file(QStringLiteral(LUNAR_YEAR_FILE));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));

    QCOMPARE(NongLi::FirstDay(), QDate(1900, 1, 31));
    QDate date = NongLi::FirstDay();
    std::optional<NongLi::LunarDay> previous;
    QStringList yearNames;
    int expectedYear = 1900;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        QCOMPARE(fields.size(), 2);
        const int year = fields[0].toInt();
        QCOMPARE(year, expectedYear++);
        const quint32 entry = fields[1].toUInt();
        const int months = entry < 4095 ? 12 : 13;
        const int leapAfter = int(entry >> 16);

        int regular = 0;
        bool leapDone = months == 12;
        for (int i = 0; i < months; ++i) {
            bool leap = false;
            if (!leapDone && regular == leapAfter) {
                leap = leapDone = true;
            } else {
                ++regular;
            }
            const int length = (entry >> (months - 1 - i)) & 1u ? 30 : 29;
            for (int day = 1; day <= length; ++day, date = date.addDays(1)) {
                const std::optional<NongLi::LunarDay> lunar = NongLi::ToLunar(date);
                const QString where = date.toString(Qt::ISODate);
                if (!lunar || lunar->year != year || lunar->month != regular ||
                    lunar->leap != leap || lunar->day != day)
                    QFAIL(qPrintable(where + QStringLiteral(": wrong lunar date")));

                // The day advances by one or wraps from 29 or 30 to the first;
                // only the first of the first regular month opens a new year.
                const bool newYear = lunar->month == 1 && !lunar->leap && lunar->day == 1;
                if (previous) {
                    const bool next = lunar->day == previous->day + 1;
                    const bool wrap = lunar->day == 1 && previous->day >= 29;
                    if (!(next || wrap) || (lunar->year != previous->year) != newYear)
                        QFAIL(qPrintable(where + QStringLiteral(": not the day after")));
                }
                QVERIFY2(newYear == (GetLunarDate(date, 2) == QStringLiteral("正月初一")),
                         qPrintable(where));
                if (newYear)
                    yearNames.append(GetLunarDate(date, 1));

                const QString all = GetLunarDate(date, 0);
                if (all != GetLunarDate(date, 1) + GetLunarDate(date, 2) ||
                    GetLunarDate(date, 2) != GetLunarDate(date, 4) + GetLunarDate(date, 5))
                    QFAIL(qPrintable(where + QStringLiteral(": pieces do not join up")));
                previous = lunar;
            }
        }
    }
    QCOMPARE(expectedYear, 2101);
    QCOMPARE(date, QDate(2101, 1, 29));
    QCOMPARE(NongLi::LastDay(), QDate(2101, 1, 28));
    QVERIFY(!NongLi::ToLunar(date));

    // The year names run through the sixty-year cycle, 1900 being 庚子.
    QCOMPARE(yearNames.size(), 201);
    QCOMPARE(yearNames.first(), QStringLiteral("庚子年(鼠)"));
    QCOMPARE(QSet<QString>(yearNames.begin(), yearNames.begin() + 60).size(), 60);
    for (int i = 60; i < yearNames.size(); ++i)
        QCOMPARE(yearNames[i], yearNames[i - 60]);
}

void TestNongLi::solarFestival_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");

    QTest::newRow("new year's day") << QDate(2010, 1, 1) << QStringLiteral("今天元旦节");
    QTest::newRow("31 days ahead") << QDate(2010, 1, 2) << QStringLiteral("差31天世界湿地日");
    QTest::newRow("3 days ahead") << QDate(2010, 2, 11) << QStringLiteral("差3天情人节");
    QTest::newRow("today") << QDate(2010, 2, 14) << QStringLiteral("今天情人节");
    QTest::newRow("over 29 February") << QDate(2012, 2, 28) << QStringLiteral("差2天国际海豹日");
    QTest::newRow("on 29 February") << QDate(2012, 2, 29) << QStringLiteral("差1天国际海豹日");
    QTest::newRow("no 29 February in 1900")
        << QDate(1900, 2, 28) << QStringLiteral("差1天国际海豹日");
    QTest::newRow("no 29 February in 2100")
        << QDate(2100, 2, 28) << QStringLiteral("差1天国际海豹日");
    QTest::newRow("first of two yi new years")
        << QDate(2010, 11, 19) << QStringLiteral("差1天彝族年");
    QTest::newRow("between them") << QDate(2010, 11, 21)
                                  << QStringLiteral("今天世界问候日，世界电视日");
    QTest::newRow("second yi new year") << QDate(2010, 11, 22) << QStringLiteral("今天彝族年");
    QTest::newRow("last row") << QDate(2010, 12, 26) << QStringLiteral("今天毛泽东诞辰纪念");
    QTest::newRow("27 December") << QDate(2010, 12, 27) << QString();
    QTest::newRow("31 December") << QDate(2010, 12, 31) << QString();
    QTest::newRow("outside the lunar table")
        << QDate(2500, 3, 10) << QStringLiteral("差2天植树节，孙中山逝世纪念日");
    QTest::newRow("invalid date") << QDate() << QString();
}

void TestNongLi::solarFestival()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(GetSolarFestival(date), expected);
}

void TestNongLi::dateInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected"); // invalid: not a date

    QTest::newRow("hinted form") << QStringLiteral("2010/01/01") << QDate(2010, 1, 1);
    QTest::newRow("short form") << QStringLiteral("2010/2/14") << QDate(2010, 2, 14);
    QTest::newRow("dashes") << QStringLiteral("2010-02-14") << QDate(2010, 2, 14);
    QTest::newRow("dashes, no zeros") << QStringLiteral("2010-2-4") << QDate(2010, 2, 4);
    QTest::newRow("spaces around") << QStringLiteral("  2100/12/31 \t") << QDate(2100, 12, 31);
    QTest::newRow("leap day") << QStringLiteral("2000/2/29") << QDate(2000, 2, 29);
    QTest::newRow("no leap day in 2100") << QStringLiteral("2100/2/29") << QDate();
    QTest::newRow("30 February") << QStringLiteral("2010/2/30") << QDate();
    QTest::newRow("month 13") << QStringLiteral("2010/13/1") << QDate();
    QTest::newRow("month 0") << QStringLiteral("2010/0/1") << QDate();
    QTest::newRow("day 0") << QStringLiteral("2010/1/0") << QDate();
    QTest::newRow("year 0") << QStringLiteral("0000/1/1") << QDate();
    QTest::newRow("two-digit year") << QStringLiteral("10/2/14") << QDate();
    QTest::newRow("five-digit year") << QStringLiteral("20100/2/14") << QDate();
    QTest::newRow("three-digit month") << QStringLiteral("2010/002/14") << QDate();
    QTest::newRow("mixed marks") << QStringLiteral("2010/02-14") << QDate();
    QTest::newRow("dots") << QStringLiteral("2010.02.14") << QDate();
    QTest::newRow("missing day") << QStringLiteral("2010/02") << QDate();
    QTest::newRow("missing day after mark") << QStringLiteral("2010/02/") << QDate();
    QTest::newRow("time of day alone") << QStringLiteral("12:30:00") << QDate();
    QTest::newRow("trailing time") << QStringLiteral("2010/2/14 10:00") << QDate();
    QTest::newRow("full-width digits") << QStringLiteral("２０１０/2/14") << QDate();
    QTest::newRow("sign") << QStringLiteral("+2010/2/14") << QDate();
    QTest::newRow("words") << QStringLiteral("abc") << QDate();
    QTest::newRow("empty") << QString() << QDate();
}

void TestNongLi::dateInput()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    const std::optional<QDate> date = DateInput::parse(text);
    QCOMPARE(date.value_or(QDate()), expected);
    QCOMPARE(date.has_value(), expected.isValid());
    // What the dialog writes into its box reads back as the same date.
    if (date)
        QCOMPARE(DateInput::parse(DateInput::shortDate(*date)), date);
}

QTEST_GUILESS_MAIN(TestNongLi)
#include "tst_nongli.moc"
