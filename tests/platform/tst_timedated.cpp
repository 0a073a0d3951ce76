/*
 * Runs TimedatedSystemTime against a mocked timedated, and checks the Outcome that each setUtc
 * gets and the SetTime call it logs. initTestCase starts the private bus once, init starts the
 * timedated template for each test, and cleanup stops it again. Every test except
 * closedContextHearsNothing asks through setClock, which turns an answer given inside setUtc into
 * a failure and otherwise waits up to 15 seconds. A wait that runs out returns an empty optional,
 * which the tests catch with QVERIFY(outcome).
 */
#include "MockSystemBus.h"
#include "platform/linux/TimedatedSystemTime.h"

#include <QDBusMessage>
#include <QTest>

#include <optional>

// The real Linux back end of SystemTime against dbusmock's timedated on a
// private bus that this test starts and stops; the machine's clock is
// never touched.
class TestTimedated : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void setsTheInstantInMicroseconds();
    void refusalComesBackWithItsReason();
    void noTimedatedOnTheBus();
    void noBusAtAll();
    void closedContextHearsNothing();

private:
    // Calls setUtc and waits for the answer.
    std::optional<SystemTime::Outcome> setClock(SystemTime& systemTime, const QDateTime& utc);

    // Shared by all tests; each test gets a fresh timedated template on it.
    MockSystemBus m_bus;
};

void TestTimedated::initTestCase()
{
    QVERIFY2(m_bus.start(), qPrintable(m_bus.error()));
    // The back end finds its bus as the program does, through the standard
    // variable; it is read when the system bus is first used.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus.address().toUtf8());
}

void TestTimedated::init()
{
    QVERIFY2(m_bus.startTemplate(QStringLiteral("timedated"),
                                 QStringLiteral("org.freedesktop.timedate1")),
             qPrintable(m_bus.error()));
}

void TestTimedated::cleanup()
{
    m_bus.stopTemplate();
}

std::optional<SystemTime::Outcome> TestTimedated::setClock(SystemTime& systemTime,
                                                           const QDateTime& utc)
{
    // The context lives on this stack frame for the whole wait, so the callback stays bound until
    // an answer or the timeout.
    QObject context;
    std::optional<SystemTime::Outcome> outcome;
    systemTime.setUtc(utc, &context, [&](const SystemTime::Outcome& o) { outcome = o; });
    // Never inside the call itself.
    if (outcome)
        return SystemTime::Outcome{false, QStringLiteral("answered inside setUtc")};
    (void)QTest::qWaitFor([&] { return outcome.has_value(); }, 15000);
    return outcome;
}

void TestTimedated::setsTheInstantInMicroseconds()
{
    TimedatedSystemTime systemTime;
    const auto outcome =
        setClock(systemTime, QDateTime(QDate(2009, 6, 18), QTime(20, 15, 0), Qt::UTC));
    QVERIFY(outcome);
    QVERIFY2(outcome->ok, qPrintable(outcome->reason));
    QVERIFY(outcome->reason.isEmpty());
    // Absolute, not relative, and no password prompt.
    QVERIFY2(m_bus.callLog().contains(QStringLiteral("SetTime 1245356100000000 False False")),
             qPrintable(m_bus.callLog()));
}

void TestTimedated::refusalComesBackWithItsReason()
{
    // timedated refuses while automatic time sync is on.
    QDBusMessage addMethod = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddMethod"));
    // The in-signature xbb carries the microsecond instant and then the two booleans logged as
    // "False False".
    addMethod << QStringLiteral("org.freedesktop.timedate1") << QStringLiteral("SetTime")
              << QStringLiteral("xbb") << QString()
              << QStringLiteral("raise dbus.exceptions.DBusException("
                                "'Automatic time synchronization is enabled', "
                                "name='org.freedesktop.timedate1.AutomaticTimeSyncEnabled')");
    const QDBusMessage added = m_bus.control().call(addMethod);
    QVERIFY2(added.type() == QDBusMessage::ReplyMessage, qPrintable(added.errorMessage()));

    TimedatedSystemTime systemTime;
    const auto outcome = setClock(systemTime, QDateTime::fromSecsSinceEpoch(1, Qt::UTC));
    QVERIFY(outcome);
    QVERIFY(!outcome->ok);
    QCOMPARE(outcome->reason, QStringLiteral("Automatic time synchronization is enabled"));
    // A refusal from a running timedated is Failed, not NoService.
    QCOMPARE(outcome->refusal, Refusal::Failed);
}

void TestTimedated::noTimedatedOnTheBus()
{
    m_bus.stopTemplate();
    TimedatedSystemTime systemTime;
    const auto outcome = setClock(systemTime, QDateTime::fromSecsSinceEpoch(1, Qt::UTC));
    QVERIFY(outcome);
    QVERIFY(!outcome->ok);
    QVERIFY(!outcome->reason.isEmpty());
    QCOMPARE(outcome->refusal, Refusal::NoService);
}

void TestTimedated::noBusAtAll()
{
    // A private connection to a socket path where no bus listens; setUtc must still answer, and
    // through the event loop.
    TimedatedSystemTime systemTime(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/lantoshut-test-bus"), QStringLiteral("nobus")));
    const auto outcome = setClock(systemTime, QDateTime::fromSecsSinceEpoch(1, Qt::UTC));
    QVERIFY(outcome);
    QVERIFY(!outcome->ok);
    QVERIFY(!outcome->reason.isEmpty());
    QCOMPARE(outcome->refusal, Refusal::NoService);
}

void TestTimedated::closedContextHearsNothing()
{
    TimedatedSystemTime systemTime;
    bool answered = false;
    auto* context = new QObject;
    systemTime.setUtc(QDateTime::fromSecsSinceEpoch(1, Qt::UTC), context,
                      [&](const SystemTime::Outcome&) { answered = true; });
    delete context;
    // The call itself still reaches timedated.
    QTRY_VERIFY(m_bus.callLog().contains(QStringLiteral("SetTime 1000000 False False")));
    // A further 100 ms of event processing gives the reply time to arrive, yet the callback of the
    // deleted context must not run.
    QTest::qWait(100);
    QVERIFY(!answered);
}

QTEST_GUILESS_MAIN(TestTimedated)
#include "tst_timedated.moc"
