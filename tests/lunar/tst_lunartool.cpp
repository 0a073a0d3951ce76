#include <QDir>
#include <QProcess>
#include <QTest>

// The installed command-line tool, run as a script would run it.
class TestLunarTool : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void convert_data();
    void convert();
};

void TestLunarTool::convert_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("status");

    const QByteArray springFestival = "2010-02-14\t庚寅年(虎)正月初一\t春节\t今天情人节\n";
    const QByteArray nextDay = "2010-02-15\t庚寅年(虎)正月初二\t\t差14天国际海豹日\n";

    QTest::newRow("arguments in both forms")
        << QStringList{QStringLiteral("2010-02-14"), QStringLiteral("2010/2/15")} << QByteArray()
        << springFestival + nextDay << QByteArray() << 0;
    QTest::newRow("outside the table, festival still shown")
        << QStringList{QStringLiteral("1900/1/30"), QStringLiteral("2101-01-29")} << QByteArray()
        << QByteArray("1900-01-30\t\t\t差3天世界湿地日\n2101-01-29\t\t\t差4天世界湿地日\n")
        << QByteArray() << 0;
    QTest::newRow("no festival left in the year")
        << QStringList{QStringLiteral("2010-12-28")} << QByteArray()
        << QByteArray("2010-12-28\t庚寅年(虎)十一月廿三\t\t\n") << QByteArray() << 0;
    QTest::newRow("bad argument in the middle")
        << QStringList{QStringLiteral("2010-02-14"), QStringLiteral("2010-02-30"),
                       QStringLiteral("2010/02/15")}
        << QByteArray() << springFestival + nextDay
        << QByteArray("错误: 第 2 行: 不是日期: 2010-02-30\n") << 1;
    QTest::newRow("standard input") << QStringList() << QByteArray("2010-02-14\n2010/02/15\n")
                                    << springFestival + nextDay << QByteArray() << 0;
    QTest::newRow("standard input, CRLF, blank lines, no final newline")
        << QStringList() << QByteArray("2010-02-14\r\n\r\n  \n2010/2/15")
        << springFestival + nextDay << QByteArray() << 0;
    QTest::newRow("bad line in the middle of standard input")
        << QStringList() << QByteArray("2010-02-14\n二〇一〇年\n2010-2-15\n")
        << springFestival + nextDay << QByteArray("错误: 第 2 行: 不是日期: 二〇一〇年\n") << 1;
    // What a terminal would act on is shown as escapes, and a long line
    // only by its start.
    QTest::newRow("control characters in a bad argument")
        << QStringList{QStringLiteral("2010-02-14\x1b[2J\a")} << QByteArray() << QByteArray()
        << QByteArray("错误: 第 1 行: 不是日期: 2010-02-14\\x1b[2J\\x07\n") << 1;
    QTest::newRow("control characters in a bad line")
        << QStringList() << QByteArray("\x1b]0;x\x07\x7f\n2010-02-14\n") << springFestival
        << QByteArray("错误: 第 1 行: 不是日期: \\x1b]0;x\\x07\\x7f\n") << 1;
    QTest::newRow("a long bad line is cut")
        << QStringList() << QByteArray(1000000, '9') + '\n'
        << QByteArray() << "错误: 第 1 行: 不是日期: " + QByteArray(80, '9') + "…\n"
        << 1;
    QTest::newRow("empty standard input")
        << QStringList() << QByteArray() << QByteArray() << QByteArray() << 0;
}

void TestLunarTool::convert()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, status);

    const QString tool =
        QDir(qEnvironmentVariable("LANTOSHUT_BIN_DIR")).filePath(QStringLiteral("lantoshut-lunar"));
    QProcess process;
    process.start(tool, args);
    QVERIFY2(process.waitForStarted(), qPrintable(tool));
    process.write(input);
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.readAllStandardOutput(), out);
    QCOMPARE(process.readAllStandardError(), err);
    QCOMPARE(process.exitCode(), status);
}

QTEST_GUILESS_MAIN(TestLunarTool)
#include "tst_lunartool.moc"
