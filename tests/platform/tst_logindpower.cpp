/*
 * Drives LogindPower, directly and through the SHutDown helpers, against a mocked logind Manager,
 * and checks both the answer each request gets and the Manager calls it caused. initTestCase
 * starts the private bus once and sets the system bus variable before anything uses the system
 * bus. init starts the logind template afresh for each test, adds session c7 with a
 * GetSessionByPID that names c7 for this process, then marks the log as read. Tests that replace a
 * Manager method through setMethod must do so before the request it should affect. cleanup stops
 * the template and rewinds m_seen so the next test's log is read from its start.
 */
#include "MockSystemBus.h"
#include "platform/linux/LogindPower.h"
#include "power/SHutDown.h"

#include <QDBusMessage>
#include <QTest>
#include <QTimer>

#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The real Linux back end of Power against dbusmock's logind on a private
// bus that this test starts and stops: each action kind makes its logind
// calls, a refusal comes back with its reason, and the program goes on
// while logind takes its time. Nothing is ever powered off.

namespace {

// The answer to one request, once it has come.
struct Answer {
    // Stays empty until the callback runs, so a test can check it right after the request to show
    // that no answer came inside the call itself.
    std::optional<Power::Result> result;
    Power::Done done()
    {
        // The lambda keeps a pointer to this Answer, so the Answer has to outlive the request;
        // each test here waits for the result before the Answer leaves scope.
        return [this](const Power::Result& r) { result = r; };
    }
};

} // namespace
class TestLogindPower : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void calls_data();
    void calls();
    void refusal_data();
    void refusal();
    void noLogindOnTheBus();
    void logoff_data();
    void logoff();
    void programGoesOnWhileLogindThinks();
    void noAnswerOnceTheAskerIsGone();

private:
    // A method of logind's Manager, added to the mock or replaced.
    void setMethod(const QString& name, const QString& in, const QString& out, const QString& code);
    // The Manager calls the mock logged since the last look, "PowerOff
    // False" each; property reads on other objects and the errors the
    // mock raised are left out.
    QStringList newCalls();

    // Started once for the whole run, while the logind template on it is started and stopped
    // around each test.
    MockSystemBus m_bus;
    // How many characters of the mock's call log newCalls has already read.
    qsizetype m_seen = 0;
};

void TestLogindPower::initTestCase()
{
    // If this fails, QTest skips every test, since none can run without the bus.
    QVERIFY2(m_bus.start(), qPrintable(m_bus.error()));
    // Read when the system bus is first used, as in the program.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus.address().toUtf8());
}

void TestLogindPower::init()
{
    QVERIFY2(m_bus.startTemplate(u"logind"_s, u"org.freedesktop.login1"_s),
             qPrintable(m_bus.error()));
    // Log-off ends the session of this very process.
    QDBusMessage session =
        QDBusMessage::createMethodCall(u"org.freedesktop.login1"_s, u"/org/freedesktop/login1"_s,
                                       u"org.freedesktop.DBus.Mock"_s, u"AddSession"_s);
    // The session id c7 is the one TerminateSession is expected to name, and GetSessionByPID below
    // returns its path.
    session << u"c7"_s << u"seat0"_s << uint(1000) << u"user"_s << true;
    const QDBusMessage added = m_bus.control().call(session);
    QVERIFY2(added.type() == QDBusMessage::ReplyMessage, qPrintable(added.errorMessage()));
    // The path of c7 comes back only for this process's own PID, and None for any other PID.
    setMethod(u"GetSessionByPID"_s, u"u"_s, u"o"_s,
              u"ret = dbus.ObjectPath('/org/freedesktop/login1/session/c7') if args[0] == %1 "
              u"else None"_s.arg(::getpid()));
    // Marks everything logged during setup as seen, so a test's first newCalls holds only what the
    // code under test asked for.
    newCalls();
}

void TestLogindPower::cleanup()
{
    m_bus.stopTemplate();
    m_seen = 0;
}

void TestLogindPower::setMethod(const QString& name, const QString& in, const QString& out,
                                const QString& code)
{
    QDBusMessage add =
        QDBusMessage::createMethodCall(u"org.freedesktop.login1"_s, u"/org/freedesktop/login1"_s,
                                       u"org.freedesktop.DBus.Mock"_s, u"AddMethod"_s);
    // The Python code runs in the mock with the call's arguments in args, and whatever it assigns
    // to ret becomes the reply.
    add << u"org.freedesktop.login1.Manager"_s << name << in << out << code;
    const QDBusMessage added = m_bus.control().call(add);
    QVERIFY2(added.type() == QDBusMessage::ReplyMessage, qPrintable(added.errorMessage()));
}

QStringList TestLogindPower::newCalls()
{
    const QString log = m_bus.callLog();
    QStringList calls;
    // Only the text appended since the last read is split, and SkipEmptyParts drops the empty
    // piece after the final newline.
    for (const QString& line : log.mid(m_seen).split(u'\n', Qt::SkipEmptyParts)) {
        // This tests the third space-separated field. For example, "<stamp> PowerOff False" has
        // "False" there and is kept as "PowerOff False", while a line whose third field starts
        // with '/' or reads "raised:" is dropped.
        if (!line.section(u' ', 2, 2).startsWith(u'/') && line.section(u' ', 2, 2) != u"raised:")
            calls << line.section(u' ', 1); // without the time stamp
    }
    // Remembering the whole log's length means the next call sees only lines written after this
    // one.
    m_seen = log.size();
    return calls;
}

void TestLogindPower::calls_data()
{
    // The SHutDown action code, cast to int16 when passed; -1 stands for no action.
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("shut down → PowerOff(false)") << 0 << QStringList{u"PowerOff False"_s};
    QTest::newRow("restart → Reboot(false)") << 1 << QStringList{u"Reboot False"_s};
    // Log-off first learns the session of getpid(), which init maps to c7, and then ends that
    // session.
    QTest::newRow("log off → our own session ended")
        << 2 << QStringList{u"GetSessionByPID %1"_s.arg(::getpid()), u"TerminateSession \"c7\""_s};
    // Even with nothing to do, the request must still be answered, and answered as ok.
    QTest::newRow("no action → no call") << -1 << QStringList{};
}

void TestLogindPower::calls()
{
    QFETCH(int, style);
    QFETCH(QStringList, calls);
    LogindPower power;
    Answer answer;
    SHutDown::DoShutAction(power, static_cast<std::int16_t>(style), this, answer.done());
    // The answer is never given while DoShutAction is still running; it comes only from the event
    // loop afterwards.
    QVERIFY(!answer.result);
    QTRY_VERIFY(answer.result);
    QVERIFY2(answer.result->ok(), qPrintable(answer.result->detail));
    // This is read after the answer, so every call the request made has already been logged.
    QCOMPARE(newCalls(), calls);
}

void TestLogindPower::refusal_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("refusal");
    // Each row's error name is raised by the mock's PowerOff, and the expected Refusal is how
    // LogindPower sorts that name.
    QTest::newRow("polkit wants a password")
        << u"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"_s
        << int(Power::Refusal::NotAllowed);
    QTest::newRow("access denied")
        << u"org.freedesktop.DBus.Error.AccessDenied"_s << int(Power::Refusal::NotAllowed);
    QTest::newRow("a block inhibitor lock")
        << u"org.freedesktop.login1.BlockedByInhibitorLock"_s << int(Power::Refusal::Blocked);
    QTest::newRow("no answer in time")
        << u"org.freedesktop.DBus.Error.NoReply"_s << int(Power::Refusal::NoAnswer);
    QTest::newRow("timed out") << u"org.freedesktop.DBus.Error.TimedOut"_s
                               << int(Power::Refusal::NoAnswer);
    QTest::newRow("logind's other refusals")
        << u"org.freedesktop.login1.OperationInProgress"_s << int(Power::Refusal::Failed);
    QTest::newRow("anything else") << u"org.example.Broken"_s << int(Power::Refusal::Failed);
}

void TestLogindPower::refusal()
{
    QFETCH(QString, error);
    QFETCH(int, refusal);
    // The in-signature b matches the single boolean logged as "PowerOff False"; no out-signature
    // means no return value.
    setMethod(u"PowerOff"_s, u"b"_s, QString(),
              u"raise dbus.exceptions.DBusException('no way', name='%1')"_s.arg(error));
    LogindPower power;
    Answer answer;
    power.exitWindows(Power::Shutdown | Power::Force, this, answer.done());
    QTRY_VERIFY(answer.result);
    QCOMPARE(int(answer.result->refusal), refusal);
    // The exception's message comes back unchanged as the detail.
    QCOMPARE(answer.result->detail, u"no way"_s);
}

void TestLogindPower::noLogindOnTheBus()
{
    // The bus keeps running but no one owns the logind name, which LogindPower must report as
    // NoService rather than Failed.
    m_bus.stopTemplate();
    LogindPower power;
    Answer answer;
    power.exitWindows(Power::Reboot | Power::Force, this, answer.done());
    QVERIFY(!answer.result);
    QTRY_VERIFY(answer.result);
    QCOMPARE(int(answer.result->refusal), int(Power::Refusal::NoService));
    QVERIFY(!answer.result->detail.isEmpty());
}

void TestLogindPower::logoff_data()
{
    // An empty automatic means GetSession is left as the template defines it.
    QTest::addColumn<QString>("byPid");     // what GetSessionByPID does
    QTest::addColumn<QString>("automatic"); // what GetSession does
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("refusal");

    // GetSessionByPID fails the way it does for a process that lies outside any session, which
    // pushes log-off to fall back on GetSession("auto").
    const QString outside =
        u"raise dbus.exceptions.DBusException('PID %1 does not belong to any known session', "
        u"name='org.freedesktop.login1.NoSessionForPID')"_s.arg(::getpid());
    const QString byPidCall = u"GetSessionByPID %1"_s.arg(::getpid());
    // The fallback finds c7, so the log-off still succeeds after three calls.
    QTest::newRow("started outside the session: the display's session ends")
        << outside
        << u"ret = dbus.ObjectPath('/org/freedesktop/login1/session/c7' if args[0] == 'auto' "
           u"else '/none')"_s
        << QStringList{byPidCall, u"GetSession \"auto\""_s, u"TerminateSession \"c7\""_s}
        << int(Power::Refusal::None);
    // When the fallback fails too, the request is Failed, and logoff checks that the detail still
    // carries the by-PID error's text.
    QTest::newRow("no session at all: logind's refusal of our PID")
        << outside
        << u"raise dbus.exceptions.DBusException('no display session', "
           u"name='org.freedesktop.login1.NoSuchSession')"_s
        << QStringList{byPidCall, u"GetSession \"auto\""_s} << int(Power::Refusal::Failed);
    // The returned session was never added to the mock, so nothing is terminated and the request
    // fails after the single lookup.
    QTest::newRow("a session logind names but does not have")
        << u"ret = dbus.ObjectPath('/org/freedesktop/login1/session/gone')"_s << QString()
        << QStringList{byPidCall} << int(Power::Refusal::Failed);
}

void TestLogindPower::logoff()
{
    QFETCH(QString, byPid);
    QFETCH(QString, automatic);
    QFETCH(QStringList, calls);
    QFETCH(int, refusal);
    setMethod(u"GetSessionByPID"_s, u"u"_s, u"o"_s, byPid);
    if (!automatic.isEmpty())
        setMethod(u"GetSession"_s, u"s"_s, u"o"_s, automatic);
    // Drops anything the setMethod calls above may have logged.
    newCalls();

    LogindPower power;
    Answer answer;
    SHutDown::LogoffUser(power, true, this, answer.done());
    QVERIFY(!answer.result);
    QTRY_VERIFY(answer.result);
    QCOMPARE(int(answer.result->refusal), refusal);
    // Only the row where both lookups fail meets this condition.
    if (!automatic.isEmpty() && refusal != int(Power::Refusal::None))
        QVERIFY2(answer.result->detail.contains(u"does not belong to any known session"_s),
                 qPrintable(answer.result->detail));
    QCOMPARE(newCalls(), calls);
}

void TestLogindPower::programGoesOnWhileLogindThinks()
{
    // logind takes three seconds over the restart.
    setMethod(u"Reboot"_s, u"b"_s, QString(), u"time.sleep(3)"_s);
    LogindPower power;
    Answer answer;
    int ticksWhileWaiting = 0;
    QTimer timer;
    timer.setInterval(20);
    // Ticks are counted only while no answer has come, so this measures whether the event loop ran
    // during the wait.
    connect(&timer, &QTimer::timeout, this, [&] {
        if (!answer.result)
            ++ticksWhileWaiting;
    });
    timer.start();
    SHutDown::RebootPC(power, true, this, answer.done());
    // The 15 s limit leaves room above the three-second sleep, beyond QTRY's default 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(answer.result, 15000);
    QVERIFY2(answer.result->ok(), qPrintable(answer.result->detail));
    // A timer every 20 ms over three seconds of waiting: well over a
    // hundred ticks, and none at all if the call held the thread.
    QVERIFY2(ticksWhileWaiting >= 20, qPrintable(QString::number(ticksWhileWaiting)));
    // The slow call was still made exactly once.
    QCOMPARE(newCalls(), QStringList{u"Reboot False"_s});
}

void TestLogindPower::noAnswerOnceTheAskerIsGone()
{
    LogindPower power;
    int heard = 0;
    // A raw QObject so it can be destroyed while its request is still in flight.
    auto* asker = new QObject;
    power.exitWindows(Power::Shutdown | Power::Force, asker,
                      [&heard](const Power::Result&) { ++heard; });
    // Deleted before the event loop runs, so the reply to PowerOff can only arrive after its
    // context is gone.
    delete asker;
    // logind answers in order: once the second request has its answer,
    // the first one's has come too, and gone nowhere.
    Answer answer;
    power.exitWindows(Power::Reboot | Power::Force, this, answer.done());
    QTRY_VERIFY(answer.result);
    // The callback tied to the deleted context never ran.
    QCOMPARE(heard, 0);
    // Deleting the asker did not stop the first request from reaching logind.
    QCOMPARE(newCalls(), (QStringList{u"PowerOff False"_s, u"Reboot False"_s}));
}

QTEST_GUILESS_MAIN(TestLogindPower)
#include "tst_logindpower.moc"
