#include "nettime/DaytimeReply.h"
#include "nettime/TimeServers.h"

#include <QTest>

using Daytime::Verdict;

Q_DECLARE_METATYPE(Daytime::Verdict)

class TestDaytimeReply : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void servers_data();
    void servers();
    void builtInServers();
};

// A reply as the service sends it, 51 bytes.
static QByteArray reply(const char* date, const char* time, char health = '0')
{
    return QByteArray("\n55000 ") + date + ' ' + time + " 00 0 " + health + " 50.0 UTC(NIST) * \n";
}

void TestDaytimeReply::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<QDateTime>("utc");

    auto utc = [](int y, int mo, int d, int h, int mi, int s) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
    };
    const QByteArray good = reply("09-06-18", "20:15:00");

    QTest::newRow("evening UTC stays the reported instant")
        << good << Verdict::Healthy << utc(2009, 6, 18, 20, 15, 0);
    QTest::newRow("early morning")
        << reply("10-01-05", "03:00:00") << Verdict::Healthy << utc(2010, 1, 5, 3, 0, 0);
    QTest::newRow("year 00") << reply("00-01-01", "00:00:00") << Verdict::Healthy
                             << utc(2000, 1, 1, 0, 0, 0);
    QTest::newRow("year 29") << reply("29-12-31", "23:59:59") << Verdict::Healthy
                             << utc(2029, 12, 31, 23, 59, 59);
    QTest::newRow("year 30 is 2030, not 1930")
        << reply("30-01-01", "00:00:00") << Verdict::Healthy << utc(2030, 1, 1, 0, 0, 0);
    QTest::newRow("year 99 is 2099")
        << reply("99-07-04", "12:00:00") << Verdict::Healthy << utc(2099, 7, 4, 12, 0, 0);
    QTest::newRow("leap day") << reply("24-02-29", "06:30:15") << Verdict::Healthy
                              << utc(2024, 2, 29, 6, 30, 15);
    QTest::newRow("exactly 31 bytes")
        << good.left(31) << Verdict::Healthy << utc(2009, 6, 18, 20, 15, 0);
    QTest::newRow("extra bytes after the line")
        << good + QByteArray(200, 'z') << Verdict::Healthy << utc(2009, 6, 18, 20, 15, 0);

    QTest::newRow("health 1") << reply("09-06-18", "20:15:00", '1') << Verdict::Unhealthy
                              << QDateTime();
    QTest::newRow("health 2") << reply("09-06-18", "20:15:00", '2') << Verdict::Unhealthy
                              << QDateTime();
    QTest::newRow("30 bytes") << good.left(30) << Verdict::Unhealthy << QDateTime();
    QTest::newRow("empty") << QByteArray() << Verdict::Unhealthy << QDateTime();
    QTest::newRow("garbage") << QByteArray(64, '\xff') << Verdict::Unhealthy << QDateTime();
    QTest::newRow("no leading line feed") << good.mid(1) + ' ' << Verdict::Unhealthy << QDateTime();

    // The health digit says yes but the date and time are not an instant.
    QTest::newRow("month 13") << reply("09-13-18", "20:15:00") << Verdict::Unreadable
                              << QDateTime();
    QTest::newRow("30 February") << reply("09-02-30", "20:15:00") << Verdict::Unreadable
                                 << QDateTime();
    QTest::newRow("hour 24") << reply("09-06-18", "24:00:00") << Verdict::Unreadable << QDateTime();
    QTest::newRow("leap second 60")
        << reply("16-12-31", "23:59:60") << Verdict::Unreadable << QDateTime();
    QTest::newRow("letters") << reply("09-Jun-8", "20:15:00") << Verdict::Unreadable << QDateTime();
    QTest::newRow("blank for a digit")
        << reply("09-06- 8", "20:15:00") << Verdict::Unreadable << QDateTime();
    QTest::newRow("slashes") << reply("09/06/18", "20:15:00") << Verdict::Unreadable << QDateTime();
    QByteArray zeros(31, '\0');
    zeros[30] = '0';
    QTest::newRow("zero bytes") << zeros << Verdict::Unreadable << QDateTime();
}

void TestDaytimeReply::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Verdict, verdict);
    QFETCH(QDateTime, utc);

    const Daytime::Reading reading = Daytime::parseReply(bytes);
    QCOMPARE(reading.verdict, verdict);
    QCOMPARE(reading.utc, utc);
    if (verdict == Verdict::Healthy)
        QCOMPARE(reading.utc.timeSpec(), Qt::UTC);
}

void TestDaytimeReply::servers_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<TimeServer>>("expected");

    auto s = [](const char* host, quint16 port) { return TimeServer{QLatin1String(host), port}; };
    QTest::newRow("blanks") << QStringLiteral("127.0.0.1:1313 localhost:2000")
                            << QList<TimeServer>{s("127.0.0.1", 1313), s("localhost", 2000)};
    QTest::newRow("commas, semicolons, blank lines")
        << QStringLiteral(" a.example:1,b.example:2;\n c.example:3 ")
        << QList<TimeServer>{s("a.example", 1), s("b.example", 2), s("c.example", 3)};
    QTest::newRow("no port is the Daytime port")
        << QStringLiteral("time.example") << QList<TimeServer>{s("time.example", 13)};
    QTest::newRow("IPv6 in brackets")
        << QStringLiteral("[::1]:1313 [::1]") << QList<TimeServer>{s("::1", 1313), s("::1", 13)};
    QTest::newRow("bad entries are skipped")
        << QStringLiteral("a:0 b:65536 c:x d: :5 ::1 [::1 [::1]x e:65535")
        << QList<TimeServer>{s("e", 65535)};
    QTest::newRow("first fourteen only")
        << QStringLiteral("h1 h2 h3 h4 h5 h6 h7 h8 h9 h10 h11 h12 h13 h14 h15")
        << QList<TimeServer>{s("h1", 13),  s("h2", 13),  s("h3", 13),  s("h4", 13), s("h5", 13),
                             s("h6", 13),  s("h7", 13),  s("h8", 13),  s("h9", 13), s("h10", 13),
                             s("h11", 13), s("h12", 13), s("h13", 13), s("h14", 13)};
    QTest::newRow("absent") << QString() << TimeServers::builtIn();
    QTest::newRow("nothing usable") << QStringLiteral(" ; b:0 ") << TimeServers::builtIn();
}

void TestDaytimeReply::servers()
{
    QFETCH(QString, stored);
    QFETCH(QList<TimeServer>, expected);
    QCOMPARE(TimeServers::fromSetting(stored), expected);
}

void TestDaytimeReply::builtInServers()
{
    const QList<TimeServer> servers = TimeServers::builtIn();
    QCOMPARE(servers.size(), 14);
    QSet<QString> names;
    for (const TimeServer& server : servers) {
        QCOMPARE(server.port, quint16(13));
        QVERIFY2(server.host.endsWith(QStringLiteral(".nist.gov")), qPrintable(server.host));
        names.insert(server.host);
    }
    QCOMPARE(names.size(), 14);
}

QTEST_GUILESS_MAIN(TestDaytimeReply)
#include "tst_daytimereply.moc"
