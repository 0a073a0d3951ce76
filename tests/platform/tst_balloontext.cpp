#include "MockSystemBus.h"
#include "platform/linux/NotificationBalloonText.h"

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

// A balloon's text as it goes to the desktop, on a private session bus that
// this test starts: escaped only where a StatusNotifier host puts Qt's tray
// icon on the bus and the notification server reads markup, which is asked
// again for every balloon.

namespace {
// A notice line or program path that looks like markup, with an image the
// server would read from a device that never ends.
const QString kHostile = u"<b>x</b> <img src=\"/dev/zero\">"_s;
const QString kHostileEscaped = u"&lt;b&gt;x&lt;/b&gt; &lt;img src=&quot;/dev/zero&quot;&gt;"_s;

const QString kServer = u"org.freedesktop.Notifications"_s;
} // namespace

class TestBalloonText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void body_data();
    void body();
    void followsTheDesktop_data();
    void followsTheDesktop();
    void askedForEachBalloon();

private:
    bool startServer(const QString& capabilities);
    bool startTrayHost();
    // prepare() hands on `expected` for kHostile, from the event loop.
    void expectBody(NotificationBalloonText& text, const QString& expected);

    MockSystemBus m_bus;
};

void TestBalloonText::initTestCase()
{
    QVERIFY2(m_bus.start(), qPrintable(m_bus.error()));
}

void TestBalloonText::cleanup()
{
    m_bus.stopTemplate();
}

bool TestBalloonText::startServer(const QString& capabilities)
{
    const QString parameters = u"{\"capabilities\": \"%1\"}"_s.arg(capabilities);
    const bool started =
        m_bus.startStockSessionTemplate(u"notification_daemon"_s, kServer, parameters);
    if (!started)
        qWarning("%s", qPrintable(m_bus.error()));
    return started;
}

// A panel that shows StatusNotifier icons: Qt puts its tray icon on the bus.
bool TestBalloonText::startTrayHost()
{
    const bool started = m_bus.startSessionTemplate(u"status_notifier_watcher.py"_s,
                                                    u"org.kde.StatusNotifierWatcher"_s);
    if (!started)
        qWarning("%s", qPrintable(m_bus.error()));
    return started;
}

void TestBalloonText::expectBody(NotificationBalloonText& text, const QString& expected)
{
    std::optional<QString> body;
    text.prepare(kHostile, [&body](const QString& b) { body = b; });
    QVERIFY2(!body, "the desktop is asked in the background; the interface never waits");
    QTRY_VERIFY_WITH_TIMEOUT(body.has_value(), 2 * NotificationBalloonText::kTimeoutMs);
    QCOMPARE(*body, expected);
}

void TestBalloonText::body_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("markup");

    QTest::newRow("markup and an image") << kHostile << kHostileEscaped;
    QTest::newRow("an entity stays as typed")
        << u"C:\\Tools\\A&B\\run.exe &amp;"_s << u"C:\\Tools\\A&amp;B\\run.exe &amp;amp;"_s;
    QTest::newRow("line breaks stay line breaks")
        << u"第一行\n<第二行>\r\n第三行"_s << u"第一行\n&lt;第二行&gt;\r\n第三行"_s;
    QTest::newRow("plain Chinese is untouched") << u"程序已启动"_s << u"程序已启动"_s;
}

void TestBalloonText::body()
{
    QFETCH(QString, text);
    QFETCH(QString, markup);
    QCOMPARE(NotificationBalloonText::body(text, true), markup);
    QCOMPARE(NotificationBalloonText::body(text, false), text);
}

void TestBalloonText::followsTheDesktop_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("capabilities");
    QTest::addColumn<bool>("trayOnBus");
    QTest::addColumn<QString>("expected");

    QTest::newRow("server reads markup")
        << true << u"body body-markup"_s << true << kHostileEscaped;
    QTest::newRow("server shows plain text") << true << u"body icon-static"_s << true << kHostile;
    QTest::newRow("server shows no body at all") << true << QString() << true << kHostile;
    // No StatusNotifier host, so an XEmbed tray: Qt draws the balloon
    // itself, as plain text.
    QTest::newRow("tray not on the bus") << true << u"body body-markup"_s << false << kHostile;
    // No answer to go by: an "&lt;" is the lesser harm.
    QTest::newRow("no server answers") << false << QString() << true << kHostileEscaped;
}

void TestBalloonText::followsTheDesktop()
{
    QFETCH(bool, server);
    QFETCH(QString, capabilities);
    QFETCH(bool, trayOnBus);
    QFETCH(QString, expected);

    if (server)
        QVERIFY(startServer(capabilities));
    if (trayOnBus)
        QVERIFY(startTrayHost());
    NotificationBalloonText text(m_bus.control());
    expectBody(text, expected);
}

void TestBalloonText::askedForEachBalloon()
{
    QVERIFY(startTrayHost());
    QVERIFY(startServer(u"body"_s));
    NotificationBalloonText text(m_bus.control());
    expectBody(text, kHostile);
    if (QTest::currentTestFailed())
        return;

    // Another notification server takes the name, as when the user
    // switches notification daemons.
    m_bus.stopTemplate();
    QVERIFY(startTrayHost());
    QVERIFY(startServer(u"body body-markup"_s));
    expectBody(text, kHostileEscaped);
}

QTEST_GUILESS_MAIN(TestBalloonText)
#include "tst_balloontext.moc"
