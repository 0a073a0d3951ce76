// Which platform call each power action makes: the flags and the
// privilege step, and what the user is told when the system refuses.

#include "RecordingPower.h"
#include "power/SHutDown.h"

#include <QTest>

#include <optional>

// Drives the static SHutDown entry points against RecordingPower, which records each platform
// request as a string such as "privilege" or "exit 5". It also checks the failure text the user
// sees.
class TestPower : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void doShutAction_data();
    void doShutAction();
    void unforcedFlags();
    void failureText_data();
    void failureText();
};

// style picks the action (0 shut down, 1 restart, 2 log off), and nt says whether the fake expects
// a privilege step. The expected exit codes are the ones the row names give.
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
    // Values outside 0..2 make no call, yet an answer is still expected below.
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
    // Stays empty until the callback runs, which shows whether the answer came synchronously.
    std::optional<Power::Result> answer;
    SHutDown::DoShutAction(power, static_cast<std::int16_t>(style), this,
                           [&answer](const Power::Result& result) { answer = result; });
    // Asked at once, answered later: also when there is nothing to ask.
    QCOMPARE(power.calls, calls);
    // The calls are made inside DoShutAction, but the answer comes only once the event loop turns,
    // even when no call was made. QTRY_VERIFY spins the loop.
    QVERIFY(!answer);
    QTRY_VERIFY(answer);
    QVERIFY(answer->ok());
}

void TestPower::unforcedFlags()
{
    RecordingPower power;
    // With hold set, the fake keeps its answers back until answer() is called, so all three
    // requests are recorded before any reply.
    power.hold = true;
    // Every held answer carries this refusal, and its detail "why" ends up in each recorded line.
    power.refusal = {Power::Refusal::NotAllowed, QStringLiteral("why")};
    QStringList answers;
    auto answer = [&answers](const QString& name) {
        // name is captured by value, so each callback keeps its own action label after the factory
        // returns.
        return [&answers, name](const Power::Result& result) {
            answers << name + QLatin1Char(' ') + result.detail;
        };
    };
    // false asks for the unforced form: codes 1, 2 and 0, with the privilege step before shutdown
    // and restart only.
    SHutDown::ShutdownPC(power, false, this, answer(QStringLiteral("shut down")));
    SHutDown::RebootPC(power, false, this, answer(QStringLiteral("restart")));
    SHutDown::LogoffUser(power, false, this, answer(QStringLiteral("log off")));
    QCOMPARE(power.calls, (QStringList{QStringLiteral("privilege"), QStringLiteral("exit 1"),
                                       QStringLiteral("privilege"), QStringLiteral("exit 2"),
                                       QStringLiteral("exit 0")}));
    // Each answer reaches the one who asked for that action.
    for (int i = 0; i < 3; ++i)
        power.answer();
    QCOMPARE(answers, (QStringList{QStringLiteral("shut down why"), QStringLiteral("restart why"),
                                   QStringLiteral("log off why")}));
}

// style chooses the action word in the prefix. Each named refusal maps to fixed wording and drops
// the system's detail. Failed instead appends the detail as a second line, with the detail's own
// newline turned into a space.
void TestPower::failureText_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("text");
    const QString auth = QStringLiteral("Interactive authentication required.");
    QTest::newRow("started: nothing to say") << 0 << int(Power::Refusal::None) << auth << QString();
    QTest::newRow("no right: our words only")
        << 0 << int(Power::Refusal::NotAllowed) << auth
        << QStringLiteral("关闭计算机失败:当前用户没有执行此操作的权限");
    QTest::newRow("no service: our words only")
        << 1 << int(Power::Refusal::NoService)
        << QStringLiteral("The name org.freedesktop.login1 was not provided by any .service files")
        << QStringLiteral("重启计算机失败:无法连接系统的电源管理服务");
    QTest::newRow("no answer: our words only")
        << 1 << int(Power::Refusal::NoAnswer)
        << QStringLiteral("Did not receive a reply. Possible causes include: the remote "
                          "application did not send a reply, ...")
        << QStringLiteral("重启计算机失败:系统的电源管理服务没有响应");
    QTest::newRow("blocked by another program: our words only")
        << 0 << int(Power::Refusal::Blocked)
        << QStringLiteral("Operation denied due to active block inhibitor")
        << QStringLiteral("关闭计算机失败:其他程序阻止了此操作");
    QTest::newRow("anything else: the system's words as one second line")
        << 2 << int(Power::Refusal::Failed)
        << QStringLiteral("There's already a shutdown\nor sleep operation in progress")
        << QStringLiteral("注销计算机失败:系统返回错误\n"
                          "There's already a shutdown or sleep operation in progress");
    // An empty detail adds no second line after the generic wording.
    QTest::newRow("anything else, no words") << 0 << int(Power::Refusal::Failed) << QString()
                                             << QStringLiteral("关闭计算机失败:系统返回错误");
}

void TestPower::failureText()
{
    QFETCH(int, style);
    QFETCH(int, refusal);
    QFETCH(QString, detail);
    QFETCH(QString, text);
    const Power::Result result{static_cast<Power::Refusal>(refusal), detail};
    QCOMPARE(SHutDown::failureText(static_cast<std::int16_t>(style), result), text);
}

// Uses a QCoreApplication only; its event loop still serves the QTRY_ waits.
QTEST_GUILESS_MAIN(TestPower)
#include "tst_power.moc"
