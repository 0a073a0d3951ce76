// The arguments of `lantoshut`: --help and --version answer and leave, Qt's
// own options pass through to QApplication, anything else is a usage error.

#include "app/CommandLine.h"

#include <QTest>

using CommandLine::Result;

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void helpListsOurOptionsOnly();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("toStandardError");
    QTest::addColumn<QString>("textContains");

    const QString usage = QStringLiteral("Usage: lantoshut [options]\n");
    const QString version = QStringLiteral("lantoshut " LANTOSHUT_VERSION "\n");
    auto row = [](const char* name, QStringList args) -> QTestData& {
        args.prepend(QStringLiteral("/opt/x/bin/lantoshut"));
        return QTest::newRow(name) << args;
    };
    row("no arguments", {}) << true << 0 << false << QString();
    row("--help", {QStringLiteral("--help")}) << false << 0 << false << usage;
    row("-h", {QStringLiteral("-h")}) << false << 0 << false << usage;
    row("-?", {QStringLiteral("-?")}) << false << 0 << false << usage;
    row("--version", {QStringLiteral("--version")}) << false << 0 << false << version;
    row("-v", {QStringLiteral("-v")}) << false << 0 << false << version;
    row("help wins over a stray argument", {QStringLiteral("--help"), QStringLiteral("x")})
        << false << 0 << false << usage;
    row("Qt options pass",
        {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-reverse"),
         QStringLiteral("-session"), QStringLiteral("1a2b")})
        << true << 0 << false << QString();
    row("Qt option with two dashes", {QStringLiteral("--style=fusion")})
        << true << 0 << false << QString();
    row("unknown option", {QStringLiteral("--shutdwon")})
        << false << 1 << true << QStringLiteral("lantoshut: Unknown option 'shutdwon'.");
    row("one dash is one word", {QStringLiteral("-hv")})
        << false << 1 << true << QStringLiteral("Unknown option 'hv'");
    row("Qt option without its value", {QStringLiteral("-platform")})
        << false << 1 << true << QStringLiteral("Missing value after '-platform'");
    row("value on a flag", {QStringLiteral("--version=2")})
        << false << 1 << true << QStringLiteral("Unexpected value after '--version'");
    row("positional argument", {QStringLiteral("file.txt")})
        << false << 1 << true << QStringLiteral("unexpected argument 'file.txt'");
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, starts);
    QFETCH(int, exitCode);
    QFETCH(bool, toStandardError);
    QFETCH(QString, textContains);

    const Result result = CommandLine::parse(arguments);
    QCOMPARE(result.kind == Result::Kind::Start, starts);
    if (starts)
        return;
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.toStandardError, toStandardError);
    QVERIFY2(result.text.contains(textContains), qPrintable(result.text));
    QVERIFY(result.text.endsWith(u'\n'));
    if (toStandardError)
        QVERIFY(result.text.contains(QStringLiteral("Try 'lantoshut --help'")));
}

void TestCommandLine::helpListsOurOptionsOnly()
{
    const QString text =
        CommandLine::parse({QStringLiteral("lantoshut"), QStringLiteral("--help")}).text;
    QVERIFY(text.startsWith(QStringLiteral("Usage: lantoshut [options]\n")));
    QVERIFY(text.contains(QStringLiteral("--version")));
    QVERIFY(text.contains(QStringLiteral("岚拓关机助手")));
    for (const char* hidden : {"platform", "session", "reverse", "help-all"})
        QVERIFY2(!text.contains(QLatin1String(hidden)), hidden);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
