// The notice download against an HTTP server the test starts on 127.0.0.1:
// the request as the server sees it, each kind of answer, what the local
// file holds afterwards and what the ticker then shows.

#include "FakePlatform.h"
#include "HttpServer.h"
#include "TempXdg.h"
#include "notices/NoticeFetch.h"
#include "notices/NoticeFiles.h"
#include "notices/NoticeServer.h"
#include "notices/Notices.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

constexpr auto HKLM = Registry::LocalMachine;
using Script = HttpServer::Script;

// What the ticker shows of an old and of a new notice file.
const QString kOldLine = QStringLiteral("旧的通知第一行");
const QString kNewLine = QStringLiteral("新版本发布了");

QByteArray gbk(const QString& text)
{
    return nativeCodePage()->fromUnicode(text);
}

struct Fixture {
    explicit Fixture(const QString& server = {})
    {
        reg.InitDefaultSettings();
        // Where the system ignores the XDG folders (Windows), an earlier
        // case's files would still be there.
        QFile::remove(notices.textsPath());
        QFile::remove(notices.linksPath());
        if (!server.isEmpty())
            reg.RegWriteString(HKLM, Key::Main, NoticeServers::SettingName, server);
        notices.fetch().setStallTimeout(400);
    }
    QByteArray file(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    void put(const QString& path, const QByteArray& bytes) const
    {
        QVERIFY(NoticeFiles::replace(path, bytes));
    }
    QTimer* timer(const char* name) const
    {
        return notices.findChild<QTimer*>(QLatin1String(name));
    }
    // Fetches the texts, as TmeGet1 does, and waits for the end.
    bool fetchTexts()
    {
        QSignalSpy done(&notices.fetch(), &NoticeFetch::finished);
        notices.tickGet1();
        if (!done.wait(5000) && done.isEmpty())
            return false;
        return done.first().first().toBool();
    }

    TempXdg xdg;
    FakePlatform fp;
    ModReg reg{fp.registry, fp.codePage};
    Notices notices{fp.shell, fp.codePage, fp.clock, reg};
};

} // namespace

Q_DECLARE_METATYPE(HttpServer::Script)

class TestNoticeFetch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestBytes();
    void answers_data();
    void answers();
    void refusedConnection();
    void trickleCutAtDeadline();
    void noServerNoConnection();
    void serverSetting_data();
    void serverSetting();
};

void TestNoticeFetch::requestBytes()
{
    HttpServer server;
    server.answer({{HttpServer::ok("x\r\n")}});
    Fixture f(server.address());
    QVERIFY(f.fetchTexts());
    QCOMPARE(server.requests.size(), 1);
    const QByteArray expected = "GET http://127.0.0.1:" + QByteArray::number(server.port()) +
                                "/lantoshut/softcon.txt HTTP/1.0\r\n"
                                "Accept: */*\r\n"
                                "Pragma: no-cache\r\n"
                                "Cache-Control: no-cache\r\n"
                                "Connection: close\r\n"
                                "\r\n\r\n";
    QCOMPARE(server.requests.first(), expected);
    // On port 80 the target names the host alone.
    QCOMPARE(NoticeFetch::request(NoticeServer{QStringLiteral("notice.example"), 80}.target(
                 QStringLiteral("/lantoshut/netcon.txt"))),
             QByteArray("GET http://notice.example/lantoshut/netcon.txt HTTP/1.0\r\nAccept: "
                        "*/*\r\nPragma: no-cache\r\nCache-Control: no-cache\r\nConnection: "
                        "close\r\n\r\n\r\n"));
}

void TestNoticeFetch::answers_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<bool>("ok");
    // The body that must be in the file afterwards; the old file when the
    // fetch failed.
    QTest::addColumn<QByteArray>("body");

    const QByteArray body = gbk(kNewLine + QStringLiteral("\r\n第二条\r\n"));
    const QByteArray head = "HTTP/1.0 200 OK\r\nContent-Length: " +
                            QByteArray::number(body.size()) + "\r\n\r\n";

    QTest::newRow("200 with its length") << Script{{HttpServer::ok(body)}} << true << body;
    QTest::newRow("200 without a length ends at the close")
        << Script{{"HTTP/1.0 200 OK\r\nServer: t\r\n\r\n" + body}} << true << body;
    QTest::newRow("\"200 ok\" in another case")
        << Script{{"http/1.1 200 ok\r\nContent-Length: " + QByteArray::number(body.size()) +
                   "\r\n\r\n" + body}}
        << true << body;
    QTest::newRow("lower-case content-length is not the length: read to the close")
        << Script{{"HTTP/1.0 200 OK\r\ncontent-length: 3\r\n\r\n" + body}} << true << body;
    QTest::newRow("404 keeps the old file")
        << Script{{"HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"}} << false
        << QByteArray();
    QTest::newRow("header split over arrivals, body starts with its end")
        << Script{{head.left(10), head.mid(10, head.size() - 12),
                   head.right(2) + body.left(4), body.mid(4)},
                  30}
        << true << body;
    QTest::newRow("early close before the length")
        << Script{{head + body.left(5)}} << false << QByteArray();
    QTest::newRow("closed before the header ended")
        << Script{{"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n"}} << false << QByteArray();
    QTest::newRow("no answer at all: the stall time-out ends it")
        << Script{{}, 0, false} << false << QByteArray();
    QTest::newRow("a stall in the middle of the body")
        << Script{{head + body.left(3)}, 0, false} << false << QByteArray();
    QTest::newRow("body over 64 KiB without a length")
        << Script{{"HTTP/1.0 200 OK\r\n\r\n", QByteArray(40000, 'a'), QByteArray(40000, 'b')}}
        << false << QByteArray();
    QTest::newRow("a length over 64 KiB")
        << Script{{"HTTP/1.0 200 OK\r\nContent-Length: 70000\r\n\r\nabc"}, 0, false} << false
        << QByteArray();
    QTest::newRow("a length that is no number")
        << Script{{"HTTP/1.0 200 OK\r\nContent-Length: 1e3\r\n\r\nabc"}} << false << QByteArray();
    QTest::newRow("bytes beyond the length are dropped, no close needed")
        << Script{{head + body + "GARBAGE"}, 0, false} << true << body;
    QList<QByteArray> trickle{head};
    for (char c : body)
        trickle.append(QByteArray(1, c));
    // Slower than a fetch timer's tick would allow in all, but never
    // silent for as long as the stall time-out.
    QTest::newRow("slow trickle, one byte every 60 ms") << Script{trickle, 60} << true << body;
    QTest::newRow("a shorter new file replaces a longer one")
        << Script{{HttpServer::ok(gbk(kNewLine))}} << true << gbk(kNewLine);
}

void TestNoticeFetch::answers()
{
    QFETCH(Script, script);
    QFETCH(bool, ok);
    QFETCH(QByteArray, body);

    HttpServer server;
    server.answer(script);
    Fixture f(server.address());
    // A longer file from an earlier run.
    const QByteArray old = gbk(kOldLine + QStringLiteral("\r\n二\r\n三\r\n四\r\n五\r\n"));
    f.put(f.notices.textsPath(), old);

    QCOMPARE(f.fetchTexts(), ok);
    QVERIFY(!f.notices.fetch().busy());
    QCOMPARE(f.file(f.notices.textsPath()), ok ? body : old);
    // Only the file itself is left in the folder: nothing half-written.
    QCOMPARE(QDir(NoticeFiles::folder()).entryList(QDir::Files),
             QStringList{NoticeFiles::TextsName});
    // Every end of a fetch starts the half-hour count; only new texts
    // bring the links 5 s later.
    QVERIFY(f.timer("TmrCount")->isActive());
    QCOMPARE(f.timer("TmeGet2")->isActive(), ok);
    QVERIFY(!f.timer("TmeGet1")->isActive());

    f.notices.tickDdd();
    QCOMPARE(f.notices.caption(), ok ? kNewLine : kOldLine);
}

void TestNoticeFetch::refusedConnection()
{
    Fixture f(QStringLiteral("127.0.0.1:%1").arg(HttpServer::refusingPort()));
    QVERIFY(!f.fetchTexts());
    QVERIFY(f.timer("TmrCount")->isActive());
    QVERIFY(!f.timer("TmeGet2")->isActive());
    QCOMPARE(f.file(f.notices.textsPath()), QByteArray("<none>"));
    // The ticker finds no file and keeps the label's first text.
    f.notices.tickDdd();
    QCOMPARE(f.notices.caption(), QString());
    QCOMPARE(f.notices.noticeIndex(), 0);
}

void TestNoticeFetch::trickleCutAtDeadline()
{
    // A server that sends a byte well within every stall time-out, for ever:
    // the whole fetch is cut off at its deadline, the old file stays, and
    // the schedule goes on to the next download on its own timers.
    const QByteArray body(200, 'x');
    QList<QByteArray> trickle{
        "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"};
    for (char c : body)
        trickle.append(QByteArray(1, c));
    HttpServer server;
    // 200 bytes 50 ms apart would take 10 s; the stall time-out (400 ms)
    // never comes.
    server.answer({trickle, 50});
    Fixture f(server.address());
    f.notices.fetch().setDeadline(1000);
    const QByteArray old = gbk(kOldLine + QStringLiteral("\r\n"));
    f.put(f.notices.textsPath(), old);

    QSignalSpy done(&f.notices.fetch(), &NoticeFetch::finished);
    // The real schedule, on short intervals: TmeGet1 fetches, the end of the
    // fetch starts TmrCount, whose last tick starts TmeGet1 again.
    f.timer("TmeGet1")->setInterval(1);
    // The whole count, as 181 ticks of 1 ms would take.
    f.timer("TmrCount")->setInterval(Notices::RefetchTicks + 1);
    f.notices.start();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 5000);
    QCOMPARE(done.first().first().toBool(), false);
    QCOMPARE(f.file(f.notices.textsPath()), old);
    QVERIFY(!f.timer("TmeGet2")->isActive());
    // The server was still sending when the fetch gave up.
    QCOMPARE(server.requests.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 2, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 5000);
    QCOMPARE(done.last().first().toBool(), false);
}

void TestNoticeFetch::noServerNoConnection()
{
    // No setting and no server from the build: a fetch timer's tick makes
    // no connection, and a server stored later is asked after the count.
    HttpServer server;
    server.answer({{HttpServer::ok("a\r\n")}});
    Fixture f;
    QSignalSpy done(&f.notices.fetch(), &NoticeFetch::finished);
    f.notices.tickGet1();
    QVERIFY(!f.notices.fetch().busy());
    QVERIFY(f.timer("TmrCount")->isActive());
    QTest::qWait(100);
    QCOMPARE(server.requests.size(), 0);

    f.reg.RegWriteString(HKLM, Key::Main, NoticeServers::SettingName, server.address());
    for (int i = 0; i <= Notices::RefetchTicks; ++i)
        f.notices.tickCount();
    QVERIFY(f.timer("TmeGet1")->isActive());
    QVERIFY(!f.timer("TmrCount")->isActive());
    f.notices.tickGet1();
    QVERIFY(done.wait(5000));
    QCOMPARE(server.requests.size(), 1);
}

void TestNoticeFetch::serverSetting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    QTest::newRow("host alone: port 80") << "notice.example" << "notice.example" << 80;
    QTest::newRow("host and port") << "127.0.0.1:8080" << "127.0.0.1" << 8080;
    QTest::newRow("blanks around") << "  notice.example:81 " << "notice.example" << 81;
    QTest::newRow("IPv6 in brackets") << "[::1]:8080" << "::1" << 8080;
    QTest::newRow("empty: none") << "" << "" << 80;
    QTest::newRow("port 0: none") << "h.example:0" << "" << 80;
    QTest::newRow("port too big: none") << "h.example:70000" << "" << 80;
    QTest::newRow("a path: none") << "h.example/x" << "" << 80;
    QTest::newRow("a user: none") << "u@h.example" << "" << 80;
    QTest::newRow("a scheme: none") << "http://h.example" << "" << 80;
}

void TestNoticeFetch::serverSetting()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);

    const NoticeServer server = NoticeServers::fromText(text);
    QCOMPARE(server.host, host);
    QCOMPARE(int(server.port), port);
    // A stored setting replaces the build's server, also when it is unusable.
    Fixture f(text);
    QCOMPARE(NoticeServers::configured(f.reg), text.isEmpty() ? NoticeServers::builtIn() : server);
}

QTEST_GUILESS_MAIN(TestNoticeFetch)
#include "tst_noticefetch.moc"
