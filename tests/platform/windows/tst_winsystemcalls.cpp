// The two Windows calls that act on the whole machine, ExitWindowsEx and
// SetSystemTime, are never made here: under Wine they would reach the host.
// Their back ends run against a recording stand-in of the system calls
// instead, which checks what they would be asked, in which order, and what
// the program makes of each refusal. The privilege step, which changes
// nothing outside this process, runs for real.

#include "platform/windows/Win32.h"
#include "platform/windows/WinPower.h"
#include "platform/windows/WinSystemTime.h"
#include "power/SHutDown.h"

#include <QTest>
#include <QTimeZone>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Records the system calls as text ("privilege SeShutdownPrivilege",
// "exit 5 reason 0") and answers each with the error it is given.
struct Recorder {
    QStringList calls;
    std::uint32_t privilegeError = 0;
    std::uint32_t callError = 0;
    SYSTEMTIME lastTime{};

    std::function<std::uint32_t(const wchar_t*)> privilege()
    {
        return [this](const wchar_t* name) {
            calls << QStringLiteral("privilege ") + QString::fromWCharArray(name);
            return privilegeError;
        };
    }
    WinPower::System power()
    {
        return {privilege(), [this](std::uint32_t flags, std::uint32_t reason) {
                    calls << QStringLiteral("exit %1 reason %2").arg(flags).arg(reason);
                    return callError;
                }};
    }
    WinSystemTime::System clock()
    {
        return {privilege(), [this](const SYSTEMTIME& utc) {
                    calls << QStringLiteral("set time");
                    lastTime = utc;
                    return callError;
                }};
    }
};

QString text(const SYSTEMTIME& t)
{
    return QString::asprintf("%04u-%02u-%02u (day %u) %02u:%02u:%02u.%03u", t.wYear, t.wMonth,
                             t.wDay, t.wDayOfWeek, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
}

} // namespace

class TstWinSystemCalls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void powerActionsAskInOrder_data();
    void powerActionsAskInOrder();
    void refusals_data();
    void refusals();
    void unknownActionAsksNothing();
    void answersComeLaterAndOnlyToTheAsker();
    void timeIsSetInUtc_data();
    void timeIsSetInUtc();
    void timeOutsideTheRangeIsNotSet();
    void realPrivilegeStep();
};

void TstWinSystemCalls::powerActionsAskInOrder_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("calls");
    const QString privilege = QStringLiteral("privilege SeShutdownPrivilege");
    QTest::newRow("shut down, forced") << 0 << QStringList{privilege, u"exit 5 reason 0"_s};
    QTest::newRow("restart, forced") << 1 << QStringList{privilege, u"exit 6 reason 0"_s};
    // Logging off needs no privilege, and none is asked for.
    QTest::newRow("log off, forced") << 2 << QStringList{u"exit 4 reason 0"_s};
}

void TstWinSystemCalls::powerActionsAskInOrder()
{
    QFETCH(int, style);
    QFETCH(QStringList, calls);
    Recorder system;
    WinPower power(system.power());
    QObject context;
    std::optional<Power::Result> answer;
    SHutDown::DoShutAction(power, static_cast<std::int16_t>(style), &context,
                           [&](const Power::Result& r) { answer = r; });
    QCOMPARE(system.calls, calls);
    QTRY_VERIFY(answer);
    QVERIFY(answer->ok());
}

void TstWinSystemCalls::refusals_data()
{
    QTest::addColumn<std::uint32_t>("error");
    QTest::addColumn<Refusal>("refusal");
    QTest::newRow("privilege not held")
        << std::uint32_t{ERROR_PRIVILEGE_NOT_HELD} << Refusal::NotAllowed;
    QTest::newRow("access denied") << std::uint32_t{ERROR_ACCESS_DENIED} << Refusal::NotAllowed;
    QTest::newRow("shutdown already going")
        << std::uint32_t{ERROR_SHUTDOWN_IN_PROGRESS} << Refusal::Blocked;
    QTest::newRow("service away") << std::uint32_t{RPC_S_SERVER_UNAVAILABLE} << Refusal::NoService;
    QTest::newRow("timed out") << std::uint32_t{ERROR_TIMEOUT} << Refusal::NoAnswer;
    QTest::newRow("anything else") << std::uint32_t{ERROR_INVALID_PARAMETER} << Refusal::Failed;
}

void TstWinSystemCalls::refusals()
{
    QFETCH(std::uint32_t, error);
    QFETCH(Refusal, refusal);
    Recorder system;
    // A privilege the user does not hold is no reason to skip the call:
    // the call's own answer is what the user hears.
    system.privilegeError = ERROR_NOT_ALL_ASSIGNED;
    system.callError = error;
    QObject context;

    WinPower power(system.power());
    std::optional<Power::Result> powerAnswer;
    SHutDown::ShutdownPC(power, true, &context, [&](const Power::Result& r) { powerAnswer = r; });
    QTRY_VERIFY(powerAnswer);
    QCOMPARE(powerAnswer->refusal, refusal);
    QVERIFY(!powerAnswer->detail.isEmpty());

    WinSystemTime clock(system.clock());
    std::optional<SystemTime::Outcome> timeAnswer;
    clock.setUtc(QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC), &context,
                 [&](const SystemTime::Outcome& o) { timeAnswer = o; });
    QTRY_VERIFY(timeAnswer);
    QVERIFY(!timeAnswer->ok);
    QCOMPARE(timeAnswer->refusal, refusal);
    QVERIFY(!timeAnswer->reason.isEmpty());

    QCOMPARE(system.calls, (QStringList{u"privilege SeShutdownPrivilege"_s, u"exit 5 reason 0"_s,
                                        u"privilege SeSystemtimePrivilege"_s, u"set time"_s}));
}

void TstWinSystemCalls::unknownActionAsksNothing()
{
    Recorder system;
    WinPower power(system.power());
    QObject context;
    std::optional<Power::Result> answer;
    // 8 is a real ExitWindowsEx flag, but not one of this program's actions.
    power.exitWindows(8 | Power::Force, &context, [&](const Power::Result& r) { answer = r; });
    QTRY_VERIFY(answer);
    QCOMPARE(answer->refusal, Refusal::Failed);
    QVERIFY(system.calls.isEmpty());
}

void TstWinSystemCalls::answersComeLaterAndOnlyToTheAsker()
{
    Recorder system;
    WinPower power(system.power());
    WinSystemTime clock(system.clock());
    int powerAnswers = 0;
    int timeAnswers = 0;
    auto asker = std::make_unique<QObject>();
    power.exitWindows(Power::Reboot, asker.get(), [&](const Power::Result&) { ++powerAnswers; });
    clock.setUtc(QDateTime::currentDateTimeUtc(), asker.get(),
                 [&](const SystemTime::Outcome&) { ++timeAnswers; });
    // Never inside the call.
    QCOMPARE(powerAnswers, 0);
    QCOMPARE(timeAnswers, 0);
    QTRY_COMPARE(powerAnswers, 1);
    QTRY_COMPARE(timeAnswers, 1);

    // An asker gone before the answer hears nothing, and nothing breaks.
    power.exitWindows(Power::Reboot, asker.get(), [&](const Power::Result&) { ++powerAnswers; });
    clock.setUtc(QDateTime::currentDateTimeUtc(), asker.get(),
                 [&](const SystemTime::Outcome&) { ++timeAnswers; });
    asker.reset();
    QTest::qWait(50);
    QCOMPARE(powerAnswers, 1);
    QCOMPARE(timeAnswers, 1);
}

void TstWinSystemCalls::timeIsSetInUtc_data()
{
    QTest::addColumn<QDateTime>("instant");
    QTest::addColumn<QString>("systemTime");
    QTest::newRow("UTC with milliseconds")
        << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 987), Qt::UTC)
        << u"2024-02-29 (day 4) 23:59:58.987"_s;
    // A time from the network arrives as UTC; one from a dialog may carry
    // an offset, and the clock still takes the same instant.
    QTest::newRow("Beijing time is eight hours ahead")
        << QDateTime(QDate(2025, 1, 1), QTime(7, 30, 0, 5), QTimeZone(8 * 3600))
        << u"2024-12-31 (day 2) 23:30:00.005"_s;
    QTest::newRow("Sunday is day 0") << QDateTime(QDate(2023, 10, 1), QTime(12, 0), Qt::UTC)
                                     << u"2023-10-01 (day 0) 12:00:00.000"_s;
}

void TstWinSystemCalls::timeIsSetInUtc()
{
    QFETCH(QDateTime, instant);
    QFETCH(QString, systemTime);
    Recorder system;
    WinSystemTime clock(system.clock());
    QObject context;
    std::optional<SystemTime::Outcome> answer;
    clock.setUtc(instant, &context, [&](const SystemTime::Outcome& o) { answer = o; });
    QCOMPARE(system.calls, (QStringList{u"privilege SeSystemtimePrivilege"_s, u"set time"_s}));
    QCOMPARE(text(system.lastTime), systemTime);
    QTRY_VERIFY(answer);
    QVERIFY(answer->ok);
    QCOMPARE(answer->refusal, Refusal::None);
}

void TstWinSystemCalls::timeOutsideTheRangeIsNotSet()
{
    Recorder system;
    WinSystemTime clock(system.clock());
    QObject context;
    for (const QDateTime& instant :
         {QDateTime(), QDateTime(QDate(1600, 12, 31), QTime(23, 0), Qt::UTC)}) {
        std::optional<SystemTime::Outcome> answer;
        clock.setUtc(instant, &context, [&](const SystemTime::Outcome& o) { answer = o; });
        QTRY_VERIFY(answer);
        QVERIFY(!answer->ok);
        QCOMPARE(answer->refusal, Refusal::Failed);
    }
    QVERIFY(system.calls.isEmpty());
}

void TstWinSystemCalls::realPrivilegeStep()
{
    // Turning a privilege on changes only this process's token. A user who
    // does not hold it gets ERROR_NOT_ALL_ASSIGNED; any other answer means
    // the token calls went wrong.
    for (const wchar_t* name : {L"SeShutdownPrivilege", L"SeSystemtimePrivilege"}) {
        const DWORD error = WinPower::realSystem().enablePrivilege(name);
        QVERIFY2(error == ERROR_SUCCESS || error == ERROR_NOT_ALL_ASSIGNED,
                 qPrintable(Win32::message(error)));
    }
    QVERIFY(Win32::enablePrivilege(L"SeNoSuchPrivilege") != ERROR_SUCCESS);
}

QTEST_GUILESS_MAIN(TstWinSystemCalls)
#include "tst_winsystemcalls.moc"
