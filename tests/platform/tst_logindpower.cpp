#include "MockSystemBus.h"
#include "platform/linux/LogindPower.h"
#include "power/SHutDown.h"

#include <QDBusMessage>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

// The real Linux back end of Power against dbusmock's logind on a private
// bus that this test starts and stops: each action kind makes its logind
// call, and a refusal comes back with its reason. Nothing is ever powered
// off.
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

private:
    // A method of logind's Manager, added to the mock or replaced.
    void setMethod(const QString& name, const QString& in, const QString& out, const QString& code);
    // The Manager calls the mock logged since the last look, "PowerOff
    // False" each; property reads on other objects are left out.
    QStringList newCalls();

    MockSystemBus m_bus;
    qsizetype m_seen = 0;
};

void TestLogindPower::initTestCase()
{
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
    session << u"c7"_s << u"seat0"_s << uint(1000) << u"user"_s << true;
    const QDBusMessage added = m_bus.control().call(session);
    QVERIFY2(added.type() == QDBusMessage::ReplyMessage, qPrintable(added.errorMessage()));
    setMethod(u"GetSessionByPID"_s, u"u"_s, u"o"_s,
              u"ret = dbus.ObjectPath('/org/freedesktop/login1/session/c7') if args[0] == %1 "
              u"else None"_s.arg(::getpid()));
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
    add << u"org.freedesktop.login1.Manager"_s << name << in << out << code;
    const QDBusMessage added = m_bus.control().call(add);
    QVERIFY2(added.type() == QDBusMessage::ReplyMessage, qPrintable(added.errorMessage()));
}

QStringList TestLogindPower::newCalls()
{
    const QString log = m_bus.callLog();
    QStringList calls;
    for (const QString& line : log.mid(m_seen).split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.section(u' ', 2, 2).startsWith(u'/'))
            calls << line.section(u' ', 1); // without the time stamp
    }
    m_seen = log.size();
    return calls;
}

void TestLogindPower::calls_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("shut down → PowerOff(false)") << 0 << QStringList{u"PowerOff False"_s};
    QTest::newRow("restart → Reboot(false)") << 1 << QStringList{u"Reboot False"_s};
    QTest::newRow("log off → our own session ended")
        << 2 << QStringList{u"GetSessionByPID %1"_s.arg(::getpid()), u"TerminateSession \"c7\""_s};
    QTest::newRow("no action → no call") << -1 << QStringList{};
}

void TestLogindPower::calls()
{
    QFETCH(int, style);
    QFETCH(QStringList, calls);
    LogindPower power;
    const Power::Result result = SHutDown::DoShutAction(power, static_cast<std::int16_t>(style));
    QVERIFY2(result.ok(), qPrintable(result.detail));
    QCOMPARE(newCalls(), calls);
}

void TestLogindPower::refusal_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("refusal");
    QTest::newRow("polkit wants a password")
        << u"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"_s
        << int(Power::Refusal::NotAllowed);
    QTest::newRow("logind's own refusal")
        << u"org.freedesktop.login1.OperationInProgress"_s << int(Power::Refusal::NotAllowed);
    QTest::newRow("access denied")
        << u"org.freedesktop.DBus.Error.AccessDenied"_s << int(Power::Refusal::NotAllowed);
    QTest::newRow("anything else") << u"org.example.Broken"_s << int(Power::Refusal::Failed);
}

void TestLogindPower::refusal()
{
    QFETCH(QString, error);
    QFETCH(int, refusal);
    setMethod(u"PowerOff"_s, u"b"_s, QString(),
              u"raise dbus.exceptions.DBusException('no way', name='%1')"_s.arg(error));
    LogindPower power;
    const Power::Result result = power.exitWindows(Power::Shutdown | Power::Force);
    QCOMPARE(int(result.refusal), refusal);
    QCOMPARE(result.detail, u"no way"_s);
}

void TestLogindPower::noLogindOnTheBus()
{
    m_bus.stopTemplate();
    LogindPower power;
    const Power::Result result = power.exitWindows(Power::Reboot | Power::Force);
    QCOMPARE(int(result.refusal), int(Power::Refusal::NoService));
    QVERIFY(!result.detail.isEmpty());
}

QTEST_GUILESS_MAIN(TestLogindPower)
#include "tst_logindpower.moc"
