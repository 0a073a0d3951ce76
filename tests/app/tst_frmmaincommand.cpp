// Commands from the command line in the running program: arming does what
// "执行" does (the same stored entries, checks and refusals, the same
// countdown replacing the one that ran), --cancel stops it as a double-click
// on LblShut does, and --status asks the four services themselves (a
// reminder that has fired is no longer armed, although its label still
// shows it enabled).

#include "MainWindowFixture.h"
#include "app/CommandLine.h"
#include "reminder/ReminderService.h"
#include "settings/KeyLayout.h"
#include "shutdown/ShutdownService.h"
#include "shutdown/texts.h"
#include "timing/TimeText.h"
#include "ui/StoreError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using CommandLine::Answer;
using CommandLine::Command;

namespace {

Command command(const char* args)
{
    QStringList list{QStringLiteral("lantoshut")};
    list += QString::fromUtf8(args).split(u' ');
    const CommandLine::Result result = CommandLine::parse(list);
    if (result.kind != CommandLine::Result::Kind::Send)
        qFatal("not a command: %s", args);
    return result.command;
}

} // namespace

class TestFrmMainCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void arming_data();
    void arming();
    void refusal_data();
    void refusal();
    void dailyBox();
    void notSaved_data();
    void notSaved();
    void cancel();
    void status();
    void statusAfterReminderFired();
};

void TestFrmMainCommand::arming_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("op");      // the mode flag stored "True"
    QTest::addColumn<QString>("txtTime"); // as stored
    QTest::addColumn<QString>("answer");  // a piece of the printed line

    // Now is 21:59:00 with one hour of uptime.
    QTest::newRow("delay") << "--shutdown --in 30" << 1800 << 0 << "Op2"
                           << "30"
                           << "关闭计算机 将于 2026-12-12 22:29:00 执行(还有 00:30:00)";
    QTest::newRow("clock time today") << "--reboot --at 22:30" << 1860 << 1 << "Op1"
                                      << "45"
                                      << "重启计算机 将于 2026-12-12 22:30:00 执行(还有 00:31:00)";
    QTest::newRow("clock time tomorrow") << "--logoff --at 8:00 --tomorrow" << 36060 << 2 << "Op1"
                                         << "45"
                                         << "注销计算机 将于 2026-12-13 08:00:00 执行";
    QTest::newRow("uptime") << "--shutdown --uptime 90" << 1800 << 0 << "Op3"
                            << "90"
                            << "将于 2026-12-12 22:29:00 执行";
    QTest::newRow("idle") << "--shutdown --idle 20" << 1200 << 0 << "Op4"
                          << "20"
                          << "关闭计算机 将在无键盘鼠标操作 00:20:00 后执行";
    // The dialog takes uptimes and idle times beyond a day; so does the
    // command line, with the machine up for an hour.
    QTest::newRow("uptime beyond a day") << "--reboot --uptime 2000" << 116400 << 1 << "Op3"
                                         << "2000"
                                         << "重启计算机 将于 2026-12-14 06:19:00 执行";
    QTest::newRow("idle beyond a day") << "--shutdown --idle 1500" << 90000 << 0 << "Op4"
                                       << "1500"
                                       << "将在无键盘鼠标操作 25:00:00 后";
}

void TestFrmMainCommand::arming()
{
    QFETCH(QString, args);
    QFETCH(int, seconds);
    QFETCH(int, style);
    QFETCH(QString, op);
    QFETCH(QString, txtTime);
    QFETCH(QString, answer);

    MainWindowFixture f(QTime(21, 59, 0));
    // What the dialog left last time; a command naming no minutes keeps it.
    f.store(Key::Shut, QStringLiteral("TxtTime"), QStringLiteral("45"));
    // A countdown that runs: the command replaces it, as "执行" does.
    f.window().shutdownService().arm({600, false}, QStringLiteral("注销计算机"), 2);

    const Answer reply = f.window().runCommand(command(args.toUtf8().constData()));
    QCOMPARE(reply.exitCode, 0);
    QVERIFY2(reply.text.contains(answer), qPrintable(reply.text));
    QVERIFY(reply.text.startsWith(ShutText::Enabled));
    QVERIFY2(!reply.text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
             qPrintable(reply.text));

    const TimedShutdown& shut = f.window().shutdownService().state();
    QVERIFY(shut.counting());
    QCOMPARE(shut.ShutSeconds(), seconds);
    QCOMPARE(shut.ShutStyle(), style);
    QCOMPARE(shut.ShutActionText(), ShutText::Actions[style]);
    QCOMPARE(shut.watchingIdle(), op == QLatin1String("Op4"));
    QCOMPARE(f.text(QStringLiteral("LblShut")), ShutText::Enabled);
    QCOMPARE(f.text(QStringLiteral("Label1_0")), TimeText::span(seconds));

    for (const char* flag : {"Op1", "Op2", "Op3", "Op4"})
        QCOMPARE(f.stored(Key::Shut, QLatin1String(flag)),
                 op == QLatin1String(flag) ? Stored::True : Stored::False);
    QCOMPARE(f.stored(Key::Shut, QStringLiteral("TxtTime")), txtTime);
    QCOMPARE(f.stored(Key::Shut, QStringLiteral("Style")), QString::number(style));
    if (op == QLatin1String("Op4"))
        QCOMPARE(f.stored(Key::Main, QStringLiteral("FreeTime")), QString::number(seconds));
}

void TestFrmMainCommand::refusal_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("op");
    const QString kept = u"\nlantoshut: "_s + ShutText::DailyKept;
    QTest::newRow("clock time passed") << "--shutdown --at 21:59" << ShutText::Passed << "Op1";
    QTest::newRow("uptime reached") << "--reboot --uptime 60" << ShutText::BelowUptime << "Op3";
    QTest::newRow("zero uptime") << "--reboot --uptime 0" << ShutText::BelowUptime << "Op3";
    QTest::newRow("an uptime beyond any count")
        << "--reboot --uptime 99999999999" << ShutText::TooLong << "Op3";
    QTest::newRow("zero idle minutes") << "--reboot --idle 0" << ShutText::Zero << "Op4";
    // Refused, but the daily schedule is kept and comes back at the next
    // start: the answer says so.
    QTest::newRow("clock time passed, daily")
        << "--shutdown --at 19:59 --daily" << ShutText::Passed + kept << "Op1";
    QTest::newRow("uptime reached, daily")
        << "--reboot --uptime 30 --daily" << ShutText::BelowUptime + kept << "Op3";
}

void TestFrmMainCommand::refusal()
{
    QFETCH(QString, args);
    QFETCH(QString, text);
    QFETCH(QString, op);

    MainWindowFixture f(QTime(21, 59, 0));
    f.window().shutdownService().arm({600, false}, QStringLiteral("注销计算机"), 2);

    const Answer reply = f.window().runCommand(command(args.toUtf8().constData()));
    QCOMPARE(reply.exitCode, 1);
    QCOMPARE(reply.text, QStringLiteral("lantoshut: %1\n").arg(text));
    // Nothing armed: the running countdown goes on as it was.
    QCOMPARE(f.window().shutdownService().state().ShutSeconds(), 600);
    QCOMPARE(f.window().shutdownService().state().ShutStyle(), 2);
    // But the entry is stored, as "执行" stores it before its checks.
    QCOMPARE(f.stored(Key::Shut, op), Stored::True);
    // No message box in the running program: the answer is the message.
    QVERIFY(f.answers.asked.isEmpty());
    const bool daily = args.contains(QLatin1String("--daily"));
    QCOMPARE(f.stored(Key::Shut, QStringLiteral("IsEveryday")), daily ? Stored::Ticked : QString());
    QCOMPARE(f.p.autostart.enabled, daily);
}

void TestFrmMainCommand::dailyBox()
{
    MainWindowFixture f(QTime(21, 59, 0));
    QVERIFY(f.window().runCommand(command("--shutdown --in 30 --daily")).exitCode == 0);
    QCOMPARE(f.stored(Key::Shut, QStringLiteral("IsEveryday")), Stored::Ticked);
    QVERIFY(f.p.autostart.enabled);

    // Without --daily the box is cleared; the start with the session stays.
    QVERIFY(f.window().runCommand(command("--shutdown --in 30")).exitCode == 0);
    QCOMPARE(f.stored(Key::Shut, QStringLiteral("IsEveryday")), Stored::Unticked);
    QVERIFY(f.p.autostart.enabled);
}

void TestFrmMainCommand::notSaved_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<long>("code");
    QTest::addColumn<int>("writesLeft"); // -1: the store refuses every write
    QTest::newRow("read-only store")
        << "--shutdown --in 7 --daily" << long(Registry::AccessDenied) << -1;
    QTest::newRow("store busy") << "--logoff --at 23:00" << long(Registry::Busy) << -1;
    QTest::newRow("disk full midway")
        << "--shutdown --in 7 --daily" << long(Registry::DiskFull) << 3;
    QTest::newRow("disk full at the idle time")
        << "--shutdown --idle 20" << long(Registry::DiskFull) << 9;
    QTest::newRow("refused and not saved")
        << "--shutdown --at 19:59 --daily" << long(Registry::DiskFull) << 2;
}

void TestFrmMainCommand::notSaved()
{
    QFETCH(QString, args);
    QFETCH(long, code);
    QFETCH(int, writesLeft);

    MainWindowFixture f(QTime(21, 59, 0));
    // A daily "reboot at 22:30", as the dialog stored it.
    const std::pair<const char*, const char*> old[] = {
        {"Op1", "True"},  {"Op2", "False"},    {"Op3", "False"},
        {"Op4", "False"}, {"TxtTime", "30"},   {"Style", "1"},
        {"IsToday", "0"}, {"IsEveryday", "1"}, {"Time", "2026/12/1 22:30:00"}};
    for (const auto& [name, value] : old)
        f.store(Key::Shut, QLatin1String(name), QLatin1String(value));
    f.window().shutdownService().arm({600, false}, QStringLiteral("注销计算机"), 2);
    f.p.registry.refuseWritesFrom(writesLeft, code);

    const Answer reply = f.window().runCommand(command(args.toUtf8().constData()));
    QCOMPARE(reply.exitCode, 1);
    QCOMPARE(reply.text, u"lantoshut: "_s + ShutText::NotSaved.arg(storeErrorText(code)) + u'\n');
    // Nothing of the new schedule stands in the store, nothing is armed,
    // and the session start is left as it was.
    f.p.registry.setRefuseWrites(false);
    for (const auto& [name, value] : old)
        QCOMPARE(f.stored(Key::Shut, QLatin1String(name)), QLatin1String(value));
    QCOMPARE(f.stored(Key::Main, QStringLiteral("FreeTime")), QString());
    QCOMPARE(f.window().shutdownService().state().ShutSeconds(), 600);
    QCOMPARE(f.window().shutdownService().state().ShutStyle(), 2);
    QVERIFY(!f.p.autostart.enabled);
}

void TestFrmMainCommand::cancel()
{
    MainWindowFixture f(QTime(21, 59, 0));
    QCOMPARE(f.window().runCommand(command("--shutdown --in 30")).exitCode, 0);
    const Answer reply = f.window().runCommand(command("--cancel"));
    QCOMPARE(reply.exitCode, 0);
    QCOMPARE(reply.text, ShutText::Disabled + u'\n');
    QVERIFY(!f.window().shutdownService().state().counting());
    QCOMPARE(f.text(QStringLiteral("LblShut")), ShutText::Disabled);
    QCOMPARE(f.text(QStringLiteral("Label1_0")), ShutText::NoTime);
}

void TestFrmMainCommand::status()
{
    MainWindowFixture f(QTime(21, 59, 0));
    f.window();
    QCOMPARE(f.window().runCommand(command("--reboot --in 30")).exitCode, 0);
    f.window().tickPart();

    const QStringList lines = f.window().runCommand(command("--status")).text.split(u'\n');
    QCOMPARE(lines.size(), 5); // four services and the final end of line
    QCOMPARE(lines[0], QStringLiteral("定时关机  定时关机服务已启用  重启计算机  00:30:00"));
    QCOMPARE(lines[1], QStringLiteral("定时提醒  定时提醒服务未启用"));
    QCOMPARE(lines[2], QStringLiteral("定时启动  定时启动服务未启用"));
    QCOMPARE(lines[3], QStringLiteral("时段关机  时段关机服务未启用,谢谢使用！"));

    const QJsonObject json =
        QJsonDocument::fromJson(f.window().runCommand(command("--status --json")).text.toUtf8())
            .object();
    QCOMPARE(json.keys(), QStringList({QStringLiteral("launch"), QStringLiteral("period"),
                                       QStringLiteral("reminder"), QStringLiteral("shutdown")}));
    const QJsonObject shut = json.value(QStringLiteral("shutdown")).toObject();
    QCOMPARE(shut.value(QStringLiteral("armed")).toBool(), true);
    QCOMPARE(shut.value(QStringLiteral("state")).toString(), ShutText::Enabled);
    QCOMPARE(shut.value(QStringLiteral("action")).toString(), QStringLiteral("重启计算机"));
    QCOMPARE(shut.value(QStringLiteral("left")).toString(), QStringLiteral("00:30:00"));
    QCOMPARE(
        json.value(QStringLiteral("reminder")).toObject().value(QStringLiteral("armed")).toBool(),
        false);
    QCOMPARE(
        json.value(QStringLiteral("period")).toObject().value(QStringLiteral("state")).toString(),
        QStringLiteral("时段关机服务未启用,谢谢使用！"));
}

void TestFrmMainCommand::statusAfterReminderFired()
{
    MainWindowFixture f(QTime(21, 59, 0));
    auto* reminder = f.window().findChild<ReminderService*>();
    QVERIFY(reminder);
    reminder->arm(2);
    for (int i = 0; i < 5 && reminder->counting(); ++i) {
        f.p.clock.advance(1000);
        reminder->tick();
    }
    QVERIFY(!reminder->counting());
    // The label keeps saying "enabled" until it is double-clicked ...
    QCOMPARE(f.text(QStringLiteral("LblPromt")), QStringLiteral("定时提醒服务已启用"));
    // ... but nothing is armed any more, and the answer says so.
    const QJsonObject json =
        QJsonDocument::fromJson(f.window().runCommand(command("--status --json")).text.toUtf8())
            .object();
    const QJsonObject promt = json.value(QStringLiteral("reminder")).toObject();
    QCOMPARE(promt.value(QStringLiteral("armed")).toBool(), false);
    QCOMPARE(promt.value(QStringLiteral("state")).toString(), QStringLiteral("定时提醒服务未启用"));
    QVERIFY(!promt.contains(QStringLiteral("left")));
    const QStringList lines = f.window().runCommand(command("--status")).text.split(u'\n');
    QCOMPARE(lines[1], QStringLiteral("定时提醒  定时提醒服务未启用"));
}

QTEST_MAIN(TestFrmMainCommand)
#include "tst_frmmaincommand.moc"
