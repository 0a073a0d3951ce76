// The notice ticker: which line and link each tick takes, the 10 s first
// pass and the 60 s after it, what a click may open; and the four timers
// running for real against a server on 127.0.0.1.

#include "FakePlatform.h"
#include "HttpServer.h"
#include "TempXdg.h"
#include "notices/NoticeFetch.h"
#include "notices/NoticeFiles.h"
#include "notices/NoticeServer.h"
#include "notices/Notices.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"

#include <QFile>
#include <QTest>
#include <QTimer>

namespace {

const QByteArray kMissing = "<missing>";

QStringList strings(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

struct Fixture {
    Fixture()
    {
        reg.InitDefaultSettings();
        // Where the system ignores the XDG folders (Windows), an earlier
        // case's files would still be there.
        QFile::remove(notices.textsPath());
        QFile::remove(notices.linksPath());
    }
    void put(const QString& path, const QByteArray& bytes)
    {
        if (bytes != kMissing)
            QVERIFY(NoticeFiles::replace(path, bytes));
    }
    void putText(const QString& path, const QString& text)
    {
        put(path, fp.codePage.fromUnicode(text));
    }
    QTimer* timer(const char* name) const
    {
        return notices.findChild<QTimer*>(QLatin1String(name));
    }

    TempXdg xdg;
    FakePlatform fp;
    ModReg reg{fp.registry, fp.codePage};
    Notices notices{fp.shell, fp.codePage, fp.clock, reg};
};

} // namespace

class TestNotices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ticker_data();
    void ticker();
    void click_data();
    void click();
    void timersFetchAndRotate();
    void failedLinksWaitForTheCount();
    void tickerSleepsWhileUnseen_data();
    void tickerSleepsWhileUnseen();
};

void TestNotices::ticker_data()
{
    QTest::addColumn<QString>("texts");
    QTest::addColumn<QString>("links");
    // After each tick: "caption|link|interval of TmrDdd".
    QTest::addColumn<QStringList>("after");

    const QString missing = QString::fromLatin1(kMissing);
    QTest::newRow("three lines 10 s apart, then every 60 s from the first again")
        << "一号通知\r\n二号通知\r\n三号通知\r\n"
        << "http://a.example/1\r\nhttp://a.example/2\r\nhttp://a.example/3\r\n"
        << strings({"一号通知|http://a.example/1|10000", "二号通知|http://a.example/2|10000",
                       "三号通知|http://a.example/3|60000", "一号通知|http://a.example/1|60000",
                       "二号通知|http://a.example/2|60000"});
    QTest::newRow("an empty line keeps the caption but takes its own link")
        << "一\r\n\r\n三" << "L1\r\nL2\r\nL3"
        << strings({"一|L1|10000", "一|L2|10000", "三|L3|60000", "一|L1|60000"});
    QTest::newRow("no link file: the notices still rotate")
        << "一\r\n二\r\n" << missing << strings({"一||10000", "二||60000", "一||60000"});
    QTest::newRow("fewer links than notices") << "一\n二\n" << "L1\n"
                                              << strings({"一|L1|10000", "二||60000"});
    QTest::newRow("no notice file: the label keeps its text")
        << missing << "L1" << strings({"||10000", "||10000"});
    QTest::newRow("an empty notice file is no notice") << "" << "L1" << strings({"||10000"});
}

void TestNotices::ticker()
{
    QFETCH(QString, texts);
    QFETCH(QString, links);
    QFETCH(QStringList, after);

    Fixture f;
    f.putText(f.notices.textsPath(), texts);
    f.putText(f.notices.linksPath(), links);
    QStringList seen;
    for (qsizetype i = 0; i < after.size(); ++i) {
        f.notices.tickDdd();
        seen << QStringLiteral("%1|%2|%3")
                    .arg(f.notices.caption(), f.notices.link())
                    .arg(f.timer("TmrDdd")->interval());
    }
    QCOMPARE(seen, after);
}

void TestNotices::click_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("opened");

    QTest::newRow("http") << "http://news.example/a?b=1"
                          << strings({"http://news.example/a?b=1"});
    QTest::newRow("https, blanks around") << "  https://news.example/  "
                                          << strings({"https://news.example/"});
    QTest::newRow("scheme in capitals") << "HTTPS://news.example/x"
                                        << strings({"https://news.example/x"});
    QTest::newRow("empty link") << "" << QStringList();
    QTest::newRow("local path") << "/usr/bin/xterm" << QStringList();
    QTest::newRow("file: address") << "file:///etc/passwd" << QStringList();
    QTest::newRow("program name") << "xterm -e sh" << QStringList();
    QTest::newRow("javascript:") << "javascript:alert(1)" << QStringList();
    QTest::newRow("mailto:") << "mailto:someone@news.example" << QStringList();
    QTest::newRow("no host") << "http:///etc/passwd" << QStringList();
}

void TestNotices::click()
{
    QFETCH(QString, link);
    QFETCH(QStringList, opened);

    Fixture f;
    f.notices.openLink();
    QVERIFY(f.fp.shell.opened.isEmpty());

    f.putText(f.notices.textsPath(), QStringLiteral("点击查看详情\r\n"));
    f.putText(f.notices.linksPath(), link + QStringLiteral("\r\n"));
    f.notices.tickDdd();
    f.notices.openLink();
    QCOMPARE(f.fp.shell.opened, opened);
    QVERIFY(f.fp.shell.started.isEmpty());
}

void TestNotices::timersFetchAndRotate()
{
    // The whole cycle on the event loop, with the intervals shortened: the
    // texts, 'TmeGet2' later the links, the ticker showing them, and after
    // the count the texts again.
    Fixture f;
    HttpServer server;
    server.answer(QStringLiteral("softcon.txt"),
                  {{HttpServer::ok(f.fp.codePage.fromUnicode(QStringLiteral("甲\r\n乙\r\n")))}});
    server.answer(QStringLiteral("netcon.txt"),
                  {{HttpServer::ok("https://a.example/1\r\nhttps://a.example/2\r\n")}});
    f.reg.RegWriteString(Registry::LocalMachine, Key::Main, NoticeServers::SettingName,
                         server.address());
    for (const char* name : {"TmeGet1", "TmeGet2"})
        f.timer(name)->setInterval(50);
    // The whole count, as 181 ticks of 2 ms would take.
    f.timer("TmrCount")->setInterval(2 * (Notices::RefetchTicks + 1));
    f.timer("TmrDdd")->setInterval(150);

    f.notices.start();
    QVERIFY(f.timer("TmeGet1")->isActive());
    QVERIFY(f.timer("TmrDdd")->isActive());
    QVERIFY(!f.timer("TmeGet2")->isActive());
    QVERIFY(!f.timer("TmrCount")->isActive());

    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 3, 10000);
    const auto target = [&](int n) { return server.requests[n].split(' ').value(1); };
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(server.port());
    QCOMPARE(target(0), base + "/lantoshut/softcon.txt");
    QCOMPARE(target(1), base + "/lantoshut/netcon.txt");
    QCOMPARE(target(2), base + "/lantoshut/softcon.txt");

    QTRY_COMPARE(f.notices.caption(), QStringLiteral("乙"));
    QTRY_COMPARE(f.timer("TmrDdd")->interval(), Notices::LaterPassMs);
    QCOMPARE(f.notices.link(), QStringLiteral("https://a.example/2"));
    f.notices.openLink();
    QCOMPARE(f.fp.shell.opened, strings({"https://a.example/2"}));
}

void TestNotices::failedLinksWaitForTheCount()
{
    // The links file is refused: no new attempt every few seconds; the
    // next one waits for the half-hour count.
    Fixture f;
    HttpServer server;
    server.answer(QStringLiteral("softcon.txt"), {{HttpServer::ok("a\r\n")}});
    server.answer(QStringLiteral("netcon.txt"), {{"HTTP/1.0 500 Oops\r\n\r\n"}});
    f.reg.RegWriteString(Registry::LocalMachine, Key::Main, NoticeServers::SettingName,
                         server.address());
    for (const char* name : {"TmeGet1", "TmeGet2"})
        f.timer(name)->setInterval(20);
    f.notices.start();

    QTRY_COMPARE(server.requests.size(), 2);
    QTRY_VERIFY(!f.notices.fetch().busy());
    QTest::qWait(300);
    QCOMPARE(server.requests.size(), 2);
    QVERIFY(!f.timer("TmeGet2")->isActive());
    QVERIFY(f.timer("TmrCount")->isActive());
}

void TestNotices::tickerSleepsWhileUnseen_data()
{
    // Turns at the later pace that pass while the line cannot be seen, after
    // the first pass has ended; then what the line shows when it is seen
    // again, and after the next turn.
    QTest::addColumn<int>("missed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("next");
    const auto row = [](const char* name, int missed, const char* shown, const char* next) {
        QTest::newRow(name) << missed << QString::fromUtf8(shown) << QString::fromUtf8(next);
    };
    row("four minutes", 4, "一", "二");
    row("a day", 1440, "三", "一");
    row("a day and a turn", 1441, "一", "二");
    row("none", 0, "三", "一");
}

void TestNotices::tickerSleepsWhileUnseen()
{
    // Hidden in the tray, the ticker stops at its next turn; seen again, it
    // takes the turns it missed at once and goes on at its own pace.
    QFETCH(int, missed);
    QFETCH(QString, shown);
    QFETCH(QString, next);

    Fixture f;
    f.putText(f.notices.textsPath(), QStringLiteral("一\r\n二\r\n三\r\n"));
    bool seen = false;
    f.notices.setSeen([&seen] { return seen; });
    constexpr int kFirstPassMs = 50;
    QTimer* ticker = f.timer("TmrDdd");
    ticker->setInterval(kFirstPassMs);
    f.notices.start();
    QTRY_COMPARE(f.notices.caption(), QStringLiteral("一"));
    QVERIFY(!ticker->isActive());
    QCOMPARE(f.notices.noticeIndex(), 1);

    // The rest of the first pass, `missed` turns of a minute, and all but
    // 20 ms of the turn after them.
    constexpr int kLeftMs = 20;
    f.fp.clock.advance(2 * kFirstPassMs + qint64(missed) * Notices::LaterPassMs +
                       Notices::LaterPassMs - kLeftMs);
    QCOMPARE(f.notices.caption(), QStringLiteral("一"));
    seen = true;
    f.notices.tickerSeen();
    QCOMPARE(f.notices.caption(), shown);
    QCOMPARE(ticker->interval(), Notices::LaterPassMs);
    QCOMPARE(f.notices.noticeIndex(), missed % 3);
    // The turn that was under way comes when it is due, not a minute later.
    QTRY_COMPARE_WITH_TIMEOUT(f.notices.caption(), next, 5000);
    QVERIFY(ticker->isActive());
}

QTEST_GUILESS_MAIN(TestNotices)
#include "tst_notices.moc"
