// Which platform call each power action makes: the flags, the privilege
// step, the logind calls of the Linux back end, and what the user is told
// when the system refuses.

#include "MockLogind.h"
#include "RecordingPower.h"
#include "platform/linux/LogindPower.h"
#include "power/SHutDown.h"

#include <QTest>

#include <unistd.h>

class TestPower : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void doShutAction_data();
    void doShutAction();
    void unforcedFlags();
    void failureText_data();
    void failureText();

    void logind_data();
    void logind();
    void logindRefusal_data();
    void logindRefusal();
    void logindGone();

private:
    MockLogind* mock();
    std::unique_ptr<MockLogind> m_mock;
};

void TestPower::doShutAction_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("nt");
    QTest::addColumn<QStringList>("calls");

    const QString privilege = QStringLiteral("privilege");
    QTest::newRow("shut down: privilege, then 5")
        << 0 << true << QStringList{privilege, QStringLiteral("exit 5")};
    QTest::newRow("restart: privilege, then 6")
        << 1 << true << QStringList{privilege, QStringLiteral("exit 6")};
    QTest::newRow("log off: 4, no privilege") << 2 << true << QStringList{QStringLiteral("exit 4")};
    QTest::newRow("no entry chosen (-1): nothing") << -1 << true << QStringList{};
    QTest::newRow("out of range (3): nothing") << 3 << true << QStringList{};
    QTest::newRow("shut down without a privilege step")
        << 0 << false << QStringList{QStringLiteral("exit 5")};
}

void TestPower::doShutAction()
{
    QFETCH(int, style);
    QFETCH(bool, nt);
    QFETCH(QStringList, calls);
    RecordingPower power;
    power.nt = nt;
    QVERIFY(SHutDown::DoShutAction(power, static_cast<std::int16_t>(style)).ok());
    QCOMPARE(power.calls, calls);
}

void TestPower::unforcedFlags()
{
    RecordingPower power;
    SHutDown::ShutdownPC(power, false);
    SHutDown::RebootPC(power, false);
    SHutDown::LogoffUser(power, false);
    QCOMPARE(power.calls, (QStringList{QStringLiteral("privilege"), QStringLiteral("exit 1"),
                                       QStringLiteral("privilege"), QStringLiteral("exit 2"),
                                       QStringLiteral("exit 0")}));
}

void TestPower::failureText_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("text");
    QTest::newRow("started: nothing to say") << 0 << int(Power::Refusal::None) << QString();
    QTest::newRow("shut down not allowed")
        << 0 << int(Power::Refusal::NotAllowed)
        << QStringLiteral("关闭计算机失败:系统不允许当前用户执行此操作(why)");
    QTest::newRow("restart, no service")
        << 1 << int(Power::Refusal::NoService)
        << QStringLiteral("重启计算机失败:无法连接系统的电源管理服务(why)");
    QTest::newRow("log off failed")
        << 2 << int(Power::Refusal::Failed) << QStringLiteral("注销计算机失败:系统返回错误(why)");
}

void TestPower::failureText()
{
    QFETCH(int, style);
    QFETCH(int, refusal);
    QFETCH(QString, text);
    const Power::Result result{static_cast<Power::Refusal>(refusal), QStringLiteral("why")};
    QCOMPARE(SHutDown::failureText(static_cast<std::int16_t>(style), result), text);
}

MockLogind* TestPower::mock()
{
    if (!m_mock) {
        m_mock = std::make_unique<MockLogind>();
        // Log-off asks for the session of this very process.
        m_mock->mockCall(QStringLiteral("AddSession"),
                         {QStringLiteral("c7"), QStringLiteral("seat0"),
                          QVariant::fromValue(uint(1000)), QStringLiteral("user"), true});
        m_mock->setMethod(
            QStringLiteral("GetSessionByPID"), QStringLiteral("u"), QStringLiteral("o"),
            QStringLiteral("ret = dbus.ObjectPath('/org/freedesktop/login1/session/c7') "
                           "if args[0] == %1 else None")
                .arg(::getpid()));
    }
    return m_mock.get();
}

void TestPower::logind_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("shut down → PowerOff(false)")
        << 0 << QStringList{QStringLiteral("PowerOff false")};
    QTest::newRow("restart → Reboot(false)") << 1 << QStringList{QStringLiteral("Reboot false")};
    QTest::newRow("log off → our session ended")
        << 2
        << QStringList{QStringLiteral("GetSessionByPID %1").arg(::getpid()),
                       QStringLiteral("TerminateSession c7")};
    QTest::newRow("no action → no call") << -1 << QStringList{};
}

void TestPower::logind()
{
    QFETCH(int, style);
    QFETCH(QStringList, calls);
    QVERIFY(mock()->ready());
    mock()->clearCalls();
    LogindPower power;
    const Power::Result result = SHutDown::DoShutAction(power, static_cast<std::int16_t>(style));
    QVERIFY2(result.ok(), qPrintable(result.detail));
    QCOMPARE(mock()->calls(), calls);
}

void TestPower::logindRefusal_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("refusal");
    QTest::newRow("polkit wants a password")
        << QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired")
        << int(Power::Refusal::NotAllowed);
    QTest::newRow("inhibited") << QStringLiteral("org.freedesktop.login1.OperationInProgress")
                               << int(Power::Refusal::NotAllowed);
    QTest::newRow("access denied") << QStringLiteral("org.freedesktop.DBus.Error.AccessDenied")
                                   << int(Power::Refusal::NotAllowed);
    QTest::newRow("anything else")
        << QStringLiteral("org.example.Broken") << int(Power::Refusal::Failed);
}

void TestPower::logindRefusal()
{
    QFETCH(QString, error);
    QFETCH(int, refusal);
    QVERIFY(mock()->ready());
    mock()->setMethod(
        QStringLiteral("PowerOff"), QStringLiteral("b"), QString(),
        QStringLiteral("raise dbus.exceptions.DBusException('no way', name='%1')").arg(error));
    LogindPower power;
    const Power::Result result = power.exitWindows(5);
    QCOMPARE(int(result.refusal), refusal);
    QCOMPARE(result.detail, QStringLiteral("no way"));
    mock()->setMethod(QStringLiteral("PowerOff"), QStringLiteral("b"), QString(), QString());
}

void TestPower::logindGone()
{
    QVERIFY(mock()->ready());
    mock()->stopService();
    LogindPower power;
    QCOMPARE(int(power.exitWindows(6).refusal), int(Power::Refusal::NoService));
}

QTEST_GUILESS_MAIN(TestPower)
#include "tst_power.moc"
