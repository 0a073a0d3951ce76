// The tray icon's balloons through Qt's own tray icon, end to end: a private
// X server and session bus with a StatusNotifier host on it, so that Qt puts
// the icon on the bus and each balloon reaches the notification server's
// Notify call, which the test reads back from the server.

#include "MockSystemBus.h"
#include "app/SystemTray.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const QString kHostile = u"<b>x</b> <img src=\"/dev/zero\">"_s;
const QString kHostileEscaped = u"&lt;b&gt;x&lt;/b&gt; &lt;img src=&quot;/dev/zero&quot;&gt;"_s;
const QString kServer = u"org.freedesktop.Notifications"_s;

// Made in main() before the QApplication, which connects to both.
MockSystemBus* g_bus = nullptr;
} // namespace

class TestSystemTray : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void balloonReachesTheServer_data();
    void balloonReachesTheServer();
    void balloonIsTheProgramsOwnMessage_data();
    void balloonIsTheProgramsOwnMessage();
    void withoutTrayBalloonsGoToTheServer();
    void clickOnStatusNotifierItemOpens();

private:
    // The service names of the icons the watcher holds.
    QStringList registeredItems() const;
    // Clicks icon `item` as a StatusNotifier panel does.
    void activate(const QString& item) const;
    // The arguments of every Notify call the server has had.
    QList<QVariantList> notifyCalls() const;
    // The bodies of every Notify call the server has had.
    QStringList notifiedBodies() const;
};

void TestSystemTray::initTestCase()
{
    QVERIFY2(g_bus->connectControl(), qPrintable(g_bus->error()));
    QVERIFY2(g_bus->startSessionTemplate(u"status_notifier_watcher.py"_s,
                                         u"org.kde.StatusNotifierWatcher"_s),
             qPrintable(g_bus->error()));
}

void TestSystemTray::cleanup()
{
    // The watcher goes too; start it again for the next row.
    g_bus->stopTemplate();
    QVERIFY2(g_bus->startSessionTemplate(u"status_notifier_watcher.py"_s,
                                         u"org.kde.StatusNotifierWatcher"_s),
             qPrintable(g_bus->error()));
}

QList<QVariantList> TestSystemTray::notifyCalls() const
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kServer, u"/org/freedesktop/Notifications"_s,
                                       u"org.freedesktop.DBus.Mock"_s, u"GetMethodCalls"_s);
    call << u"Notify"_s;
    const QDBusMessage reply = g_bus->control().call(call);
    QList<QVariantList> calls;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return calls;
    const auto list = reply.arguments().value(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        quint64 time = 0;
        QVariantList args;
        list.beginStructure();
        list >> time >> args;
        list.endStructure();
        calls << args;
    }
    list.endArray();
    return calls;
}

QStringList TestSystemTray::notifiedBodies() const
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kServer, u"/org/freedesktop/Notifications"_s,
                                       u"org.freedesktop.DBus.Mock"_s, u"GetMethodCalls"_s);
    call << u"Notify"_s;
    const QDBusMessage reply = g_bus->control().call(call);
    QStringList bodies;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return bodies;
    const auto calls = reply.arguments().value(0).value<QDBusArgument>();
    calls.beginArray();
    while (!calls.atEnd()) {
        quint64 time = 0;
        QVariantList args;
        calls.beginStructure();
        calls >> time >> args;
        calls.endStructure();
        // app_name, replaces_id, app_icon, summary, body, …
        bodies << args.value(4).toString();
    }
    calls.endArray();
    return bodies;
}

void TestSystemTray::balloonReachesTheServer_data()
{
    QTest::addColumn<QString>("capabilities");
    QTest::addColumn<QString>("expected");

    QTest::newRow("server reads markup") << u"body body-markup"_s << kHostileEscaped;
    QTest::newRow("server shows plain text") << u"body"_s << kHostile;
}

void TestSystemTray::balloonReachesTheServer()
{
    QFETCH(QString, capabilities);
    QFETCH(QString, expected);

    QVERIFY2(g_bus->startStockSessionTemplate(u"notification_daemon"_s, kServer,
                                              u"{\"capabilities\": \"%1\"}"_s.arg(capabilities)),
             qPrintable(g_bus->error()));
    SystemTray tray;
    QVERIFY(tray.isAvailable());
    QPixmap picture(16, 16);
    picture.fill(Qt::darkBlue);
    QMenu menu;
    tray.add(u"岚拓关机助手"_s, QIcon(picture), &menu);
    tray.balloon(u"岚拓关机助手"_s, kHostile, Tray::Information);
    QTRY_COMPARE_WITH_TIMEOUT(notifiedBodies(), QStringList{expected}, 10000);
}

void TestSystemTray::balloonIsTheProgramsOwnMessage_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("urgency");
    QTest::addColumn<QString>("appIcon");
    QTest::addColumn<uchar>("urgencyHint");
    QTest::addColumn<int>("expireMs");

    QTest::newRow("confirmation with the tray picture")
        << int(Tray::TrayPicture) << int(Tray::Normal) << u"lantoshut"_s << uchar(1) << 10000;
    QTest::newRow("information") << int(Tray::Information) << int(Tray::Normal)
                                 << u"dialog-information"_s << uchar(1) << 10000;
    // Stays until the user has seen it.
    QTest::newRow("power action failed") << int(Tray::Information) << int(Tray::Critical)
                                         << u"dialog-information"_s << uchar(2) << 0;
}

void TestSystemTray::balloonIsTheProgramsOwnMessage()
{
    QFETCH(int, icon);
    QFETCH(int, urgency);
    QFETCH(QString, appIcon);
    QFETCH(uchar, urgencyHint);
    QFETCH(int, expireMs);

    // A StatusNotifier panel takes the icon; the balloon still goes out as
    // the program's own message, as it does without a tray.
    QVERIFY2(g_bus->startStockSessionTemplate(u"notification_daemon"_s, kServer,
                                              u"{\"capabilities\": \"body\"}"_s),
             qPrintable(g_bus->error()));
    SystemTray tray;
    QPixmap picture(16, 16);
    picture.fill(Qt::darkBlue);
    QMenu menu;
    tray.add(u"岚拓关机助手"_s, QIcon(picture), &menu);
    QVERIFY(tray.iconOnBus());
    QElapsedTimer sent;
    sent.start();
    tray.balloon(u"提示"_s, u"程序已启动"_s, static_cast<Tray::BalloonIcon>(icon),
                 static_cast<Tray::Urgency>(urgency));
    QTRY_COMPARE_WITH_TIMEOUT(notifyCalls().size(), 1, 10000);
    // No waiting for a place on the screen that the panel never tells.
    QVERIFY2(sent.elapsed() < SystemTray::kPlaceWaitMs,
             qPrintable(QString::number(sent.elapsed())));
    const QVariantList args = notifyCalls().constFirst();
    QCOMPARE(args.value(0).toString(), u"岚拓关机助手"_s);
    QCOMPARE(args.value(2).toString(), appIcon);
    QCOMPARE(args.value(3).toString(), u"提示"_s);
    QCOMPARE(args.value(4).toString(), u"程序已启动"_s);
    const QVariantMap hints = qdbus_cast<QVariantMap>(args.value(6));
    QCOMPARE(hints.value(u"urgency"_s).value<uchar>(), urgencyHint);
    QCOMPARE(args.value(7).toInt(), expireMs);

    // The icon in the panel stays the program's icon.
    QDBusMessage status =
        QDBusMessage::createMethodCall(registeredItems().value(0), u"/StatusNotifierItem"_s,
                                       u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    status << u"org.kde.StatusNotifierItem"_s << u"Status"_s;
    QDBusPendingCall asked = g_bus->control().asyncCall(status);
    QTRY_VERIFY(asked.isFinished());
    QCOMPARE(asked.reply().arguments().value(0).value<QDBusVariant>().variant().toString(),
             u"Active"_s);
}

void TestSystemTray::withoutTrayBalloonsGoToTheServer()
{
    // No panel takes the icon (no StatusNotifier watcher, and the X server
    // has no XEmbed tray): the balloons go to the notification server.
    g_bus->stopTemplate();
    QVERIFY2(g_bus->startStockSessionTemplate(u"notification_daemon"_s, kServer,
                                              u"{\"capabilities\": \"body body-markup\"}"_s),
             qPrintable(g_bus->error()));
    SystemTray tray;
    QVERIFY(!tray.isAvailable());
    QSignalSpy changed(&tray, &Tray::availabilityChanged);
    QPixmap picture(16, 16);
    picture.fill(Qt::darkBlue);
    QMenu menu;
    tray.add(u"岚拓关机助手"_s, QIcon(picture), &menu);
    tray.balloon(u"提示"_s, kHostile, Tray::TrayPicture);
    QTRY_COMPARE_WITH_TIMEOUT(notifyCalls().size(), 1, 10000);
    const QVariantList args = notifyCalls().constFirst();
    QCOMPARE(args.value(0).toString(), u"岚拓关机助手"_s); // app_name
    QCOMPARE(args.value(3).toString(), u"提示"_s);         // summary
    QCOMPARE(args.value(4).toString(), kHostileEscaped);   // body, for a server that reads markup

    // A panel comes: the tray is there again, found by the watch on its own.
    QVERIFY2(g_bus->startSessionTemplate(u"status_notifier_watcher.py"_s,
                                         u"org.kde.StatusNotifierWatcher"_s),
             qPrintable(g_bus->error()));
    QTRY_VERIFY_WITH_TIMEOUT(tray.isAvailable(), 4 * SystemTray::kWatchMs);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.constFirst().constFirst().toBool(), true);

    // And goes: the bus tells that too.
    g_bus->stopTemplate();
    QTRY_VERIFY_WITH_TIMEOUT(!tray.isAvailable(), 4 * SystemTray::kWatchMs);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.constLast().constFirst().toBool(), false);
}

QStringList TestSystemTray::registeredItems() const
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        u"org.kde.StatusNotifierWatcher"_s, u"/StatusNotifierWatcher"_s,
        u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << u"org.kde.StatusNotifierWatcher"_s << u"RegisteredStatusNotifierItems"_s;
    const QDBusMessage reply = g_bus->control().call(get);
    return qdbus_cast<QStringList>(reply.arguments().value(0).value<QDBusVariant>().variant());
}

void TestSystemTray::activate(const QString& item) const
{
    // Not waited for: the icon answers from this thread's event loop.
    QDBusMessage click = QDBusMessage::createMethodCall(
        item, u"/StatusNotifierItem"_s, u"org.kde.StatusNotifierItem"_s, u"Activate"_s);
    click << 10 << 10;
    g_bus->control().asyncCall(click);
}

void TestSystemTray::clickOnStatusNotifierItemOpens()
{
    SystemTray tray;
    QSignalSpy open(&tray, &Tray::openRequested);
    QPixmap picture(16, 16);
    picture.fill(Qt::darkBlue);
    QMenu menu;
    tray.add(u"岚拓关机助手"_s, QIcon(picture), &menu);
    QVERIFY(tray.iconOnBus());
    QTRY_COMPARE(registeredItems().size(), 1);
    const QString item = registeredItems().constFirst();

    // One click opens the window.
    activate(item);
    QTRY_COMPARE(open.size(), 1);

    // A double-click out of habit comes as two clicks; it opens it once.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    activate(item);
    activate(item);
    QTRY_COMPARE(open.size(), 2);
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QCOMPARE(open.size(), 2);

    // And a click after that is a click again.
    activate(item);
    QTRY_COMPARE(open.size(), 3);
}

int main(int argc, char** argv)
{
    // The desktop comes first: the QApplication connects to the X server
    // and may connect to the session bus while it starts.
    MockSystemBus bus;
    if (!bus.startDaemon()) {
        std::fprintf(stderr, "%s\n", qPrintable(bus.error()));
        return 1;
    }
    QProcess xvfb;
    xvfb.setProgram(u"Xvfb"_s);
    xvfb.setArguments(
        {u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s, u"0"_s, u"640x480x24"_s});
    xvfb.start();
    if (!xvfb.waitForStarted(5000) || !xvfb.waitForReadyRead(10000)) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    const QByteArray display = ':' + xvfb.readAllStandardOutput().trimmed();
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    g_bus = &bus;

    int result = 0;
    {
        QApplication app(argc, argv);
        TestSystemTray test;
        result = QTest::qExec(&test, argc, argv);
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return result;
}

#include "tst_systemtray.moc"
