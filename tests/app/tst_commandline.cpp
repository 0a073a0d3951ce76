// The arguments of `lantoshut`: --help and --version answer and leave, Qt's
// own options pass through to QApplication, the commands for the timed
// power action become one JSON message for the running program, and
// everything else is a usage error or the dialog's own refusal.

#include "app/CommandLine.h"
#include "shutdown/texts.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using CommandLine::Command;
using CommandLine::Result;

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void helpListsOurOptionsOnly();
    void messageRoundTrip();
    void malformedMessages_data();
    void malformedMessages();
    void answerMessage();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("kind");
    // Print: a piece of the text. Send: the message for the program.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("exitCode");

    const int start = int(Result::Kind::Start);
    const int print = int(Result::Kind::Print);
    const int send = int(Result::Kind::Send);
    const QString usage = QStringLiteral("用法: lantoshut [选项]\n");
    const QString version = QStringLiteral("lantoshut " LANTOSHUT_VERSION "\n");
    auto row = [](const char* name, const char* args) -> QTestData& {
        QStringList list{QStringLiteral("/opt/x/bin/lantoshut")};
        const QString text = QString::fromUtf8(args);
        if (!text.isEmpty())
            list += text.split(u' ');
        return QTest::newRow(name) << list;
    };
    auto arm = [](const char* rest) {
        return QStringLiteral(R"({"command":"arm",%1})").arg(QString::fromUtf8(rest));
    };

    row("no arguments", "") << start << QString() << 0;
    row("--tray", "--tray") << start << QString() << 0;
    row("--help", "--help") << print << usage << 0;
    row("-h", "-h") << print << usage << 0;
    row("-?", "-?") << print << usage << 0;
    row("--version", "--version") << print << version << 0;
    row("-v", "-v") << print << version << 0;
    row("help wins over a stray argument", "--help x") << print << usage << 0;
    row("Qt options pass", "-platform offscreen -reverse -session 1a2b") << start << QString() << 0;
    row("Qt option with two dashes", "--style=fusion") << start << QString() << 0;

    // Commands.
    row("delay", "--shutdown --in 30")
        << send << arm(R"("action":0,"daily":false,"minutes":30,"mode":"in")") << 0;
    row("clock time tomorrow", "--reboot --at 22:30 --tomorrow")
        << send << arm(R"("action":1,"daily":false,"mode":"at","time":"22:30:00","tomorrow":true)")
        << 0;
    row("clock time with seconds, one-digit hour", "--logoff --at 7:05:09")
        << send << arm(R"("action":2,"daily":false,"mode":"at","time":"7:05:09","tomorrow":false)")
        << 0;
    row("uptime, every day", "--logoff --uptime 120 --daily")
        << send << arm(R"("action":2,"daily":true,"minutes":120,"mode":"uptime")") << 0;
    row("idle at the limit", "--shutdown --idle 1440")
        << send << arm(R"("action":0,"daily":false,"minutes":1440,"mode":"idle")") << 0;
    // The uptime and idle modes have no 1440 limit in the dialog: the
    // running program checks them against the uptime and the session.
    row("uptime above a day", "--reboot --uptime 2000")
        << send << arm(R"("action":1,"daily":false,"minutes":2000,"mode":"uptime")") << 0;
    row("idle above a day", "--shutdown --idle 1441")
        << send << arm(R"("action":0,"daily":false,"minutes":1441,"mode":"idle")") << 0;
    row("zero idle minutes go to the program", "--shutdown --idle 000")
        << send << arm(R"("action":0,"daily":false,"minutes":0,"mode":"idle")") << 0;
    row("an uptime beyond any count", "--reboot --uptime 99999999999999999999")
        << send << arm(R"("action":1,"daily":false,"minutes":35791395,"mode":"uptime")") << 0;
    row("leading zeros", "--shutdown --in 007")
        << send << arm(R"("action":0,"daily":false,"minutes":7,"mode":"in")") << 0;
    row("cancel", "--cancel") << send << QStringLiteral(R"({"command":"cancel"})") << 0;
    row("status", "--status") << send << QStringLiteral(R"({"command":"status","json":false})")
                              << 0;
    row("status as JSON", "--status --json")
        << send << QStringLiteral(R"({"command":"status","json":true})") << 0;

    // The dialog's own words for the minutes it refuses.
    row("zero minutes", "--shutdown --in 0") << print << ShutText::Zero << 1;
    row("zeros", "--shutdown --in 000") << print << ShutText::Zero << 1;
    row("above 1440", "--shutdown --in 1441") << print << ShutText::TooLong << 1;
    row("a huge number", "--shutdown --in 99999999999999999999") << print << ShutText::TooLong << 1;

    // Usage errors.
    row("unknown option", "--shutdwon") << print << QStringLiteral("没有选项 'shutdwon'") << 1;
    row("one dash is one word", "-hv") << print << QStringLiteral("没有选项 'hv'") << 1;
    row("Qt option without its value", "-platform")
        << print << QStringLiteral("选项 -platform 后面缺少值") << 1;
    row("value on a flag", "--version=2") << print << QStringLiteral("选项 --version 不带值") << 1;
    row("positional argument", "file.txt") << print << QStringLiteral("多余的参数 'file.txt'") << 1;
    row("minutes not a number", "--shutdown --in abc")
        << print << QStringLiteral("--in 需要整数分钟数,不能是 'abc'") << 1;
    row("negative minutes", "--shutdown --idle -5")
        << print << QStringLiteral("--idle 需要整数分钟数,不能是 '-5'") << 1;
    row("fractional minutes", "--shutdown --uptime 1.5")
        << print << QStringLiteral("--uptime 需要整数分钟数,不能是 '1.5'") << 1;
    row("minutes missing", "--shutdown --in")
        << print << QStringLiteral("选项 --in 后面缺少值") << 1;
    row("hour 24", "--shutdown --at 24:00")
        << print << QStringLiteral("--at 需要 H:MM 或 H:MM:SS 格式的时间,不能是 '24:00'") << 1;
    row("minute 60", "--shutdown --at 12:60") << print << QStringLiteral("不能是 '12:60'") << 1;
    row("no minutes in the time", "--shutdown --at 12")
        << print << QStringLiteral("不能是 '12'") << 1;
    row("a time with words", "--shutdown --at noon")
        << print << QStringLiteral("不能是 'noon'") << 1;
    row("--tomorrow without --at", "--shutdown --in 5 --tomorrow")
        << print << QStringLiteral("--tomorrow 只能与 --at 一起使用") << 1;
    row("no action", "--in 5") << print << QStringLiteral("请指定做什么") << 1;
    row("only --daily", "--daily") << print << QStringLiteral("请指定做什么") << 1;
    row("no time", "--reboot") << print << QStringLiteral("请指定何时执行") << 1;
    row("two actions", "--shutdown --reboot --in 5")
        << print << QStringLiteral("--shutdown、--reboot 和 --logoff 只能选一个") << 1;
    row("two modes", "--shutdown --in 5 --idle 5")
        << print << QStringLiteral("--at、--in、--uptime 和 --idle 只能选一个") << 1;
    row("cancel and arm", "--cancel --shutdown --in 5")
        << print << QStringLiteral("--cancel 只能单独使用") << 1;
    row("cancel and status", "--status --cancel")
        << print << QStringLiteral("--cancel 只能单独使用") << 1;
    row("status and arm", "--status --reboot --in 5")
        << print << QStringLiteral("--status 只能单独使用") << 1;
    row("--json without --status", "--json")
        << print << QStringLiteral("--json 只能与 --status 一起使用") << 1;

    // Repeated options and values that carry control characters.
    row("the minutes twice", "--shutdown --in 5 --in 7")
        << print << QStringLiteral("选项 --in 重复了,每个选项只能给一次") << 1;
    row("the action twice", "--reboot --reboot --in 5")
        << print << QStringLiteral("选项 --reboot 重复了") << 1;
    row("--daily twice", "--reboot --in 5 --daily --daily")
        << print << QStringLiteral("选项 --daily 重复了") << 1;
    row("minutes with a trailing line break", "--shutdown --in 7\n")
        << print << QStringLiteral("选项 --in 的值含有换行符等控制字符") << 1;
    row("a time with a trailing line break", "--shutdown --at 22:30\n")
        << print << QStringLiteral("选项 --at 的值含有换行符等控制字符") << 1;
    row("a tab in the minutes", "--shutdown --uptime 1\t0")
        << print << QStringLiteral("选项 --uptime 的值含有换行符等控制字符") << 1;
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    QFETCH(int, exitCode);

    const Result result = CommandLine::parse(arguments);
    QCOMPARE(int(result.kind), kind);
    switch (result.kind) {
    case Result::Kind::Start:
        QCOMPARE(result.tray, arguments.contains(QStringLiteral("--tray")));
        break;
    case Result::Kind::Send:
        QCOMPARE(QJsonDocument::fromJson(result.command.toJson()),
                 QJsonDocument::fromJson(expected.toUtf8()));
        break;
    case Result::Kind::Print:
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(result.toStandardError, exitCode != 0);
        QVERIFY2(result.text.contains(expected), qPrintable(result.text));
        QVERIFY(result.text.endsWith(u'\n'));
        if (exitCode != 0) {
            QVERIFY(result.text.startsWith(QStringLiteral("lantoshut: ")));
            // In Chinese: no English word but the options and what the
            // user typed.
            static const QRegularExpression ours(
                QStringLiteral(R"(lantoshut|-+[a-z]+|'[^']*'|H:MM(:SS)?)"));
            static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
            const QString rest = QString(result.text).remove(ours);
            QVERIFY2(!word.match(rest).hasMatch(), qPrintable(result.text));
        }
        break;
    }
}

void TestCommandLine::helpListsOurOptionsOnly()
{
    const QString text =
        CommandLine::parse({QStringLiteral("lantoshut"), QStringLiteral("--help")}).text;
    QVERIFY(text.startsWith(QStringLiteral("用法: lantoshut [选项]\n")));
    for (const char* shown : {"--version", "--shutdown", "--at <H:MM[:SS]>", "--idle <N>",
                              "--status", "岚拓关机助手", "lantoshut --shutdown --in 30"})
        QVERIFY2(text.contains(QString::fromUtf8(shown)), shown);
    for (const char* hidden : {"platform", "session", "reverse", "help-all", "--tray"})
        QVERIFY2(!text.contains(QLatin1String(hidden)), hidden);
}

void TestCommandLine::messageRoundTrip()
{
    const char* const commands[] = {"--shutdown --in 30",
                                    "--reboot --at 22:30:15 --tomorrow",
                                    "--logoff --uptime 1 --daily",
                                    "--shutdown --idle 20",
                                    "--cancel",
                                    "--status --json"};
    for (const char* args : commands) {
        QStringList list{QStringLiteral("lantoshut")};
        list += QString::fromUtf8(args).split(u' ');
        const Result result = CommandLine::parse(list);
        QCOMPARE(result.kind, Result::Kind::Send);
        const std::optional<Command> back = Command::fromJson(result.command.toJson());
        QVERIFY2(back && *back == result.command, args);
    }
}

void TestCommandLine::malformedMessages_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("not JSON") << QByteArray("shutdown now");
    QTest::newRow("an array") << QByteArray(R"(["cancel"])");
    QTest::newRow("unknown command") << QByteArray(R"({"command":"poweroff"})");
    QTest::newRow("cancel with more") << QByteArray(R"({"command":"cancel","action":0})");
    QTest::newRow("status json not a flag") << QByteArray(R"({"command":"status","json":1})");
    QTest::newRow("no action") << QByteArray(
        R"({"command":"arm","daily":false,"minutes":30,"mode":"in"})");
    QTest::newRow("action 3") << QByteArray(
        R"({"command":"arm","action":3,"daily":false,"minutes":30,"mode":"in"})");
    QTest::newRow("minutes 0") << QByteArray(
        R"({"command":"arm","action":0,"daily":false,"minutes":0,"mode":"in"})");
    QTest::newRow("delay of 1441 minutes")
        << QByteArray(R"({"command":"arm","action":0,"daily":false,"minutes":1441,"mode":"in"})");
    QTest::newRow("idle minutes beyond any count") << QByteArray(
        R"({"command":"arm","action":0,"daily":false,"minutes":35791396,"mode":"idle"})");
    QTest::newRow("negative uptime")
        << QByteArray(R"({"command":"arm","action":0,"daily":false,"minutes":-1,"mode":"uptime"})");
    QTest::newRow("minutes a fraction")
        << QByteArray(R"({"command":"arm","action":0,"daily":false,"minutes":1.5,"mode":"in"})");
    QTest::newRow("minutes a text")
        << QByteArray(R"({"command":"arm","action":0,"daily":false,"minutes":"30","mode":"in"})");
    QTest::newRow("unknown mode") << QByteArray(
        R"({"command":"arm","action":0,"daily":false,"minutes":30,"mode":"soon"})");
    QTest::newRow("a key too many") << QByteArray(
        R"({"command":"arm","action":0,"daily":false,"minutes":30,"mode":"in","run":"rm -rf"})");
    QTest::newRow("no time of day") << QByteArray(
        R"({"command":"arm","action":0,"daily":false,"mode":"at","time":"25:00:00","tomorrow":false})");
    QTest::newRow("minutes in clock mode") << QByteArray(
        R"({"command":"arm","action":0,"daily":false,"minutes":5,"mode":"at","time":"1:00:00","tomorrow":false})");
}

void TestCommandLine::malformedMessages()
{
    QFETCH(QByteArray, message);
    QVERIFY(!Command::fromJson(message));
}

void TestCommandLine::answerMessage()
{
    const CommandLine::Answer answer{1, QStringLiteral("lantoshut: 您输入的时间已过\nline two\n")};
    const std::optional<CommandLine::Answer> back =
        CommandLine::Answer::fromMessage(answer.toMessage());
    QVERIFY(back);
    QCOMPARE(back->exitCode, 1);
    QCOMPARE(back->text, answer.text);
    QVERIFY(!CommandLine::Answer::fromMessage("no status line"));
    QVERIFY(!CommandLine::Answer::fromMessage("x\ntext"));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
