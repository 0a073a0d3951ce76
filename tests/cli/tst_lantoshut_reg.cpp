// The lantoshut-reg program as scripts and the end-to-end tests use it: its
// output, its exit codes, that it changes nothing on a failure and that it
// never touches a store file it cannot read.

#include "TempXdg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <linux/capability.h>
#include <pty.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Key path the tests work in, given to the program as a hive argument and a key argument, e.g.
// create HKLM Software\LantoShut\Main.
const QString kMain = QStringLiteral("Software\\LantoShut\\Main");
// Encodes text as UTF-16LE with a byte-order mark, the encoding the program's export is expected
// to write; QString already holds UTF-16 code units, so characters outside the BMP come out as
// their two surrogates.
QByteArray utf16le(const QString& text)
{
    // FF FE is the little-endian byte-order mark; the explicit length of 2 keeps the bytes exact.
    QByteArray out("\xFF\xFE", 2);
    // Low byte first, then high byte, so 'A' (U+0041) becomes 41 00.
    for (const QChar c : text)
        out.append(static_cast<char>(c.unicode() & 0xFF))
            .append(static_cast<char>(c.unicode() >> 8));
    return out;
}

// What export writes for a store without keys: the header alone, in UTF-16LE.
QByteArray emptyExport()
{
    return utf16le(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"));
}

// Result of one run; code stays -1 when the program did not finish normally, so no expected exit
// code can match by accident.
struct Result {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// LANTOSHUT_BIN_DIR wins when set; otherwise the program is looked for in ../bin beside the test
// binary.
QString program()
{
    QString dir = qEnvironmentVariable("LANTOSHUT_BIN_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    return dir + QStringLiteral("/lantoshut-reg");
}

// Runs the program; asUser takes away root's right to ignore file
// permissions, so a read-only folder is read-only to it.
Result run(const QStringList& args, bool asUser = false)
{
    QProcess p;
    // Capabilities are dropped from the bounding set inside the child before it starts the
    // program, so the program runs without them. The prctl results are ignored; a caller that is
    // not root has none of these rights anyway.
    if (asUser) {
        p.setChildProcessModifier([] {
            for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
                prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
        });
    }
    // Arguments go straight to the program with no shell, so line breaks, NULs and escape bytes in
    // the test rows reach it unchanged.
    p.start(program(), args);
    Result r;
    // Waits up to 30 seconds; a hang or a crash leaves code at -1 and out and err empty.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit) {
        qWarning("lantoshut-reg %s did not finish", qPrintable(args.join(QLatin1Char(' '))));
        return r;
    }
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Runs the program with its standard output on a terminal, as a person
// typing the command sees it (the terminal turns \n into \r\n).
Result runOnTerminal(const QStringList& args)
{
    // Only standard output goes to the terminal; standard error stays a pipe, so messages are
    // still read through QProcess.
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        qWarning("cannot open a terminal");
        return {};
    }
    QProcess p;
    // The modifier runs in the child, so dup2 replaces the child's standard output with the
    // terminal's slave end; the parent's own descriptors are untouched.
    p.setChildProcessModifier([slave] { dup2(slave, STDOUT_FILENO); });
    p.start(program(), args);
    const bool finished = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit;
    ::close(slave);
    Result r;
    if (finished) {
        r.code = p.exitCode();
        r.err = p.readAllStandardError();
    }
    // Non-blocking, so the loop ends with -1 once the buffered output is read, instead of waiting
    // for bytes that will never come.
    fcntl(master, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    // Collects everything the child wrote to the terminal, already with the terminal's \n to \r\n
    // change applied.
    for (ssize_t n = 0; (n = ::read(master, buffer, sizeof buffer)) > 0;)
        r.out.append(buffer, n);
    ::close(master);
    return r;
}

// No byte a terminal would act on: C0 controls, DEL and (in UTF-8) C1.
bool isPlainText(const QByteArray& text)
{
    // A C1 control U+0080..U+009F is C2 80..C2 9F in UTF-8, so C2 followed by a byte below A0
    // counts as a control; the bounds check keeps a trailing C2 from reading past the end.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto b = static_cast<uchar>(text[i]);
        // Only \n is allowed below 0x20: a tab or a carriage return in a message also fails the
        // check.
        if ((b < 0x20 && b != '\n') || b == 0x7F ||
            (b == 0xC2 && i + 1 < text.size() && static_cast<uchar>(text[i + 1]) < 0xA0))
            return false;
    }
    return true;
}

// A store holding Main\IsPromt = 1; returns its folder.
QString storeWithIsPromt(const TempXdg& xdg)
{
    // Exit codes are ignored here; tests that use this helper check the stored value through their
    // own queries.
    run({QStringLiteral("create"), QStringLiteral("HKLM"), kMain});
    run({QStringLiteral("set"), QStringLiteral("HKLM"), kMain, QStringLiteral("IsPromt"),
         QStringLiteral("1")});
    // Returns the folder that holds the store file, for tests that change its permissions.
    return QFileInfo(xdg.storePath()).path();
}

// A full export of every hive; tests compare two of these byte for byte to prove a failed command
// changed nothing.
QByteArray exportAll()
{
    return run({QStringLiteral("export")}).out;
}

// The store most tests start from: the key Main with IsPromt "1".
bool storeIsPromt()
{
    // && stops early: set is run only when create succeeded, and the helper is true only if both
    // exit with 0.
    return run({QStringLiteral("create"), QStringLiteral("HKLM"), kMain}).code == 0 &&
           run({QStringLiteral("set"), QStringLiteral("HKLM"), kMain, QStringLiteral("IsPromt"),
                QStringLiteral("1")})
                   .code == 0;
}

// Returns the path so a call can sit inside an argument list; a failed write only warns, and the
// test then fails on its later checks.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

// On failure the marker text is returned instead of an empty array, so a file that can no longer
// be read does not compare equal to an empty one.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A one-line message naming the program, as a script's log would show it.
bool isOneLineMessage(const QByteArray& err)
{
    // Exactly one newline, and it is the last byte: a message that quotes a line break unescaped,
    // or that spans two lines, fails.
    return err.startsWith("lantoshut-reg: ") && err.endsWith('\n') && err.count('\n') == 1;
}

// Builds argument lists from UTF-8 literals, so test rows can hold Chinese text and raw control
// bytes.
QStringList args(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* a : list)
        out << QString::fromUtf8(a);
    return out;
}

} // namespace

// Each test slot makes its own TempXdg first and checks the program only through what it prints,
// its exit code and what a later export shows.
class TestLantoshutReg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void setAndQueryShowTheStoredBytes_data();
    void setAndQueryShowTheStoredBytes();
    void queryReadsForeignValuesAsTheAppDoes_data();
    void queryReadsForeignValuesAsTheAppDoes();
    void exitCodes_data();
    void exitCodes();
    void missingStoreIsNotCreated();
    void deleteRemovesOnlyTheValue();
    void exportImportRoundTrip();
    void badRegFileImportsNothing();
    void refusedInputChangesNothingAndIsShownSafely_data();
    void refusedInputChangesNothingAndIsShownSafely();
    void terminalNeverGetsStoredControlCharacters();
    void unreadableStoreIsLeftAlone_data();
    void unreadableStoreIsLeftAlone();
    void readOnlyStoreRefusesWrites();
    void messagesSayWhatHappened_data();
    void messagesSayWhatHappened();
};

void TestLantoshutReg::initTestCase()
{
    // Stops the whole run at once with the path in the message if the program is missing, instead
    // of failing every test on code -1.
    QVERIFY2(QFileInfo(program()).isExecutable(), qPrintable(program()));
}

void TestLantoshutReg::setAndQueryShowTheStoredBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // The --bytes view prints the value's type and every stored byte in hex, trailing zero bytes
    // included, so each row pins down exactly how many zeros set stores after the text.
    QTest::newRow("Yes") << QStringLiteral("Yes") << QByteArray("REG_SZ 59 65 73 00 00 00");
    QTest::newRow("1") << QStringLiteral("1") << QByteArray("REG_SZ 31 00");
    QTest::newRow("Chinese") << QStringLiteral("中文") << QByteArray("REG_SZ D6 D0 CE C4");
    QTest::newRow("mixed") << QStringLiteral("a中") << QByteArray("REG_SZ 61 D6 D0 00");
    // An empty text stores no bytes at all, so the --bytes line is the type name alone.
    QTest::newRow("empty") << QString() << QByteArray("REG_SZ");
}

void TestLantoshutReg::setAndQueryShowTheStoredBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    TempXdg xdg;
    QCOMPARE(run({QStringLiteral("create"), QStringLiteral("HKLM"), kMain}).code, 0);
    QCOMPARE(
        run({QStringLiteral("set"), QStringLiteral("HKLM"), kMain, QStringLiteral("v"), text}).code,
        0);
    const Result plain =
        run({QStringLiteral("query"), QStringLiteral("HKLM"), kMain, QStringLiteral("v")});
    QCOMPARE(plain.code, 0);
    // The plain query gives back exactly the UTF-8 of what was set, whatever bytes are stored.
    QCOMPARE(plain.out, text.toUtf8() + '\n');
    const Result raw = run({QStringLiteral("query"), QStringLiteral("HKLM"), kMain,
                            QStringLiteral("v"), QStringLiteral("--bytes")});
    QCOMPARE(raw.code, 0);
    // The same value seen as stored bytes; both views must agree with the row.
    QCOMPARE(raw.out, bytes + '\n');
}

void TestLantoshutReg::queryReadsForeignValuesAsTheAppDoes_data()
{
    // The value part of a "v"=... line; the .reg syntax is hex(type):bytes or dword:number.
    QTest::addColumn<QByteArray>("data"); // as written in a .reg file
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");
    // In every row here the shown text is the first half of the stored bytes: four bytes give two
    // (Ye), one byte gives none.
    QTest::newRow("terminated Yes reads Ye")
        << QByteArray("hex(1):59,65,73,00") << QByteArray("Ye") << QByteArray("REG_SZ 59 65 73 00");
    QTest::newRow("one byte reads empty")
        << QByteArray("hex(1):31") << QByteArray() << QByteArray("REG_SZ 31");
    // dword:0000001f is stored little-endian as 1F 00 00 00; its first two bytes, 1F and 00, are
    // the text, so the expected output holds a raw 0x1F and a NUL.
    QTest::newRow("dword") << QByteArray("dword:0000001f") << QByteArray("\x1f\0", 2)
                           << QByteArray("REG_DWORD 1F 00 00 00");
    // hex(20000) is type 0x20000 = 131072, which has no name, so --bytes prints it as
    // REG_TYPE_131072.
    QTest::newRow("type without a name")
        << QByteArray("hex(20000):41,42") << QByteArray("A") << QByteArray("REG_TYPE_131072 41 42");
}

void TestLantoshutReg::queryReadsForeignValuesAsTheAppDoes()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    TempXdg xdg;
    // A .reg file with LF line endings and no byte-order mark, which import must accept as it is.
    const QString file = writeFile(xdg.path() + QStringLiteral("/v.reg"),
                                   "Windows Registry Editor Version 5.00\n\n"
                                   "[HKEY_LOCAL_MACHINE\\Software\\LantoShut\\Main]\n\"v\"=" +
                                       data + "\n");
    const Result import = run({QStringLiteral("import"), file});
    // On failure the program's own message is shown, which names the line it refused.
    QVERIFY2(import.code == 0, import.err.constData());
    QCOMPARE(run({QStringLiteral("query"), QStringLiteral("HKLM"), kMain, QStringLiteral("v")}).out,
             text + '\n');
    QCOMPARE(run({QStringLiteral("query"), QStringLiteral("HKLM"), kMain, QStringLiteral("v"),
                  QStringLiteral("--bytes")})
                 .out,
             bytes + '\n');
}

// Exit code 0 is success, 2 means a key or value that is not there, and 1 is bad usage or input;
// the rows below pin each case down.
void TestLantoshutReg::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    const char* main = "Software\\LantoShut\\Main";
    QTest::newRow("query") << args({"query", "HKLM", main, "IsPromt"}) << 0;
    QTest::newRow("long hive name, any case, any key case")
        << args({"query", "hkey_local_machine", "software\\lantoshut\\MAIN", "ispromt"}) << 0;
    QTest::newRow("help") << args({"--help"}) << 0;
    QTest::newRow("query missing value") << args({"query", "HKLM", main, "Nope"}) << 2;
    QTest::newRow("query missing key") << args({"query", "HKLM", "Software\\Nope", "a"}) << 2;
    // HKCU is a known hive with no such key, so it gives 2, while HKCR below is refused as a hive
    // and gives 1.
    QTest::newRow("query other hive") << args({"query", "HKCU", main, "IsPromt"}) << 2;
    QTest::newRow("set into missing key") << args({"set", "HKLM", "Software\\Nope", "a", "1"}) << 2;
    QTest::newRow("delete missing value") << args({"delete", "HKLM", main, "Nope"}) << 2;
    QTest::newRow("delete in missing key") << args({"delete", "HKLM", "Software\\Nope", "a"}) << 2;
    // For query a key name with a line break is simply not found (code 2), while set and create
    // refuse it with code 1 in the rows further down.
    QTest::newRow("key name with a line break")
        << args({"query", "HKLM", "Software\nNope", "a"}) << 2;
    QTest::newRow("export missing key") << args({"export", "HKLM\\Software\\Nope"}) << 2;
    QTest::newRow("no command") << QStringList() << 1;
    QTest::newRow("unknown command") << args({"frob"}) << 1;
    QTest::newRow("another hive") << args({"query", "HKCR", main, "IsPromt"}) << 1;
    QTest::newRow("too few arguments") << args({"set", "HKLM", main, "IsPromt"}) << 1;
    QTest::newRow("too many arguments") << args({"query", "HKLM", main, "IsPromt", "x"}) << 1;
    QTest::newRow("empty key path") << args({"set", "HKLM", "", "IsPromt", "0"}) << 1;
    QTest::newRow("key path of backslashes") << args({"create", "HKLM", "\\\\"}) << 1;
    QTest::newRow("export of another hive") << args({"export", "HKCR\\x"}) << 1;
    // A file that cannot be read is bad input (1), not a missing key (2).
    QTest::newRow("import of a missing file") << args({"import", "/nonexistent/x.reg"}) << 1;
    QTest::newRow("import of a folder") << args({"import", "/"}) << 1;
}

void TestLantoshutReg::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    TempXdg xdg;
    // Every row starts from the same store, so a failing command can be checked against a known
    // export.
    QVERIFY(storeIsPromt());
    const QByteArray before = exportAll();

    const Result r = run(arguments);
    QCOMPARE(r.code, code);
    // Success rows such as --help may print anything; only failures must give one message line and
    // leave the store as it was.
    if (code != 0) {
        QVERIFY2(isOneLineMessage(r.err), r.err.constData());
        QCOMPARE(exportAll(), before);
    }
}

void TestLantoshutReg::missingStoreIsNotCreated()
{
    TempXdg xdg;
    // With no store file yet, query, set, delete and a keyed export all report a missing key (2).
    QCOMPARE(
        run({QStringLiteral("query"), QStringLiteral("HKLM"), kMain, QStringLiteral("a")}).code, 2);
    QCOMPARE(run({QStringLiteral("set"), QStringLiteral("HKLM"), kMain, QStringLiteral("a"),
                  QStringLiteral("1")})
                 .code,
             2);
    QCOMPARE(
        run({QStringLiteral("delete"), QStringLiteral("HKLM"), kMain, QStringLiteral("a")}).code,
        2);
    QCOMPARE(run({QStringLiteral("export"), QStringLiteral("HKLM\\Software")}).code, 2);
    const Result all = run({QStringLiteral("export")});
    // A full export of a missing store still succeeds and gives the header alone.
    QCOMPARE(all.code, 0);
    QCOMPARE(all.out, emptyExport());
    // None of the commands above may create the store's folder just by running.
    QVERIFY(!QFileInfo::exists(QFileInfo(xdg.storePath()).path()));
}

void TestLantoshutReg::deleteRemovesOnlyTheValue()
{
    TempXdg xdg;
    run({QStringLiteral("create"), QStringLiteral("HKLM"), kMain});
    for (const char* name : {"a", "b"})
        run({QStringLiteral("set"), QStringLiteral("HKLM"), kMain, QLatin1String(name),
             QStringLiteral("1")});
    // Deleting "A" removes the value set as "a", since value names are matched regardless of case.
    QCOMPARE(
        run({QStringLiteral("delete"), QStringLiteral("HKLM"), kMain, QStringLiteral("A")}).code,
        0);
    // The value is gone (2), while its sibling b still reads 1.
    QCOMPARE(
        run({QStringLiteral("query"), QStringLiteral("HKLM"), kMain, QStringLiteral("a")}).code, 2);
    QCOMPARE(run({QStringLiteral("query"), QStringLiteral("HKLM"), kMain, QStringLiteral("b")}).out,
             QByteArray("1\n"));
}

void TestLantoshutReg::exportImportRoundTrip()
{
    TempXdg first;
    // MainX and Shut sit next to Main, and the HKCU key also ends in Main, so an export that
    // matched by name prefix or by last name alone would pick them up.
    for (const char* key :
         {"HKLM|Software\\LantoShut\\Main\\Sub", "HKLM|Software\\LantoShut\\MainX",
          "HKLM|Software\\LantoShut\\Shut", "HKCU|Software\\Microsoft\\Internet Explorer\\Main"}) {
        const QStringList k = QString::fromUtf8(key).split(QLatin1Char('|'));
        QCOMPARE(run({QStringLiteral("create"), k[0], k[1]}).code, 0);
    }
    const QList<QStringList> values = {
        args({"HKLM", "Software\\LantoShut\\Main", "IsPromt", "1"}),
        args(
            {"HKLM", "Software\\LantoShut\\Main\\Sub", "Prompt", "在这里输入您要提醒的内容。。。"}),
        args({"HKLM", "Software\\LantoShut\\Shut", "Time", "2024/1/2 7:00:00"}),
        args({"HKLM", "Software\\LantoShut\\MainX", "x", "1"}),
        args({"HKCU", "Software\\Microsoft\\Internet Explorer\\Main", "Start Page", "http://a/"}),
    };
    for (const QStringList& v : values)
        QCOMPARE(run(QStringList{QStringLiteral("set")} + v).code, 0);
    // A second input that set cannot make: the short hive name HKLM, CRLF line endings, a hex(1)
    // value with a trailing zero byte and @=hex:, the key's unnamed value with no bytes.
    const QString foreign =
        writeFile(first.path() + QStringLiteral("/f.reg"),
                  "Windows Registry Editor Version 5.00\r\n\r\n"
                  "[HKLM\\Software\\LantoShut\\Main]\r\n\"Odd\"=hex(1):59,65,73,00\r\n"
                  "@=hex:\r\n");
    QCOMPARE(run({QStringLiteral("import"), foreign}).code, 0);

    const Result all = run({QStringLiteral("export")});
    QCOMPARE(all.code, 0);
    // Lower-case key path; the checks below expect the file to show the key with its stored case
    // and the long hive name.
    const Result main =
        run({QStringLiteral("export"), QStringLiteral("hklm\\software\\lantoshut\\main")});
    QCOMPARE(main.code, 0);
    // Skips the 2-byte byte-order mark and reads the rest as UTF-16 code units, two bytes each.
    const QString mainText = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(main.out.constData() + 2), (main.out.size() - 2) / 2);
    QVERIFY(mainText.contains(u"[HKEY_LOCAL_MACHINE\\Software\\LantoShut\\Main]\r\n"));
    // Subkeys of Main are part of its export; MainX, Shut and the HKCU key are not.
    QVERIFY(mainText.contains(u"[HKEY_LOCAL_MACHINE\\Software\\LantoShut\\Main\\Sub]\r\n"));
    QVERIFY(!mainText.contains(u"MainX"));
    QVERIFY(!mainText.contains(u"LantoShut\\Shut"));
    QVERIFY(!mainText.contains(u"HKEY_CURRENT_USER"));

    const QString file = writeFile(first.path() + QStringLiteral("/all.reg"), all.out);
    // From here the program must see a store of its own that starts out empty, which the next
    // check proves.
    TempXdg second; // a new machine
    QCOMPARE(exportAll(), emptyExport());
    const Result import = run({QStringLiteral("import"), file});
    QVERIFY2(import.code == 0, import.err.constData());
    // The import rebuilds the first store so exactly that a new full export is byte-identical to
    // the old one.
    QCOMPARE(exportAll(), all.out);
    // The trailing zero byte of the foreign value survives the export and the import.
    QCOMPARE(run({QStringLiteral("query"), QStringLiteral("HKLM"), kMain, QStringLiteral("Odd"),
                  QStringLiteral("--bytes")})
                 .out,
             QByteArray("REG_SZ 59 65 73 00\n"));
    QCOMPARE(run({QStringLiteral("query"), QStringLiteral("HKLM"), kMain + QStringLiteral("\\Sub"),
                  QStringLiteral("Prompt")})
                 .out,
             QByteArray("在这里输入您要提醒的内容。。。\n"));
}

void TestLantoshutReg::badRegFileImportsNothing()
{
    TempXdg xdg;
    run({QStringLiteral("create"), QStringLiteral("HKLM"), kMain});
    run({QStringLiteral("set"), QStringLiteral("HKLM"), kMain, QStringLiteral("IsPromt"),
         QStringLiteral("1")});
    const QByteArray before = exportAll();
    const QString file = writeFile(xdg.path() + QStringLiteral("/bad.reg"),
                                   "Windows Registry Editor Version 5.00\n\n"
                                   "[HKLM\\Software\\LantoShut\\Main]\n"
                                   "\"IsPromt\"=\"0\"\n"
                                   "[HKLM\\Software\\LantoShut\\New]\n"
                                   "\"a\"=hex:01,zz\n");
    const Result r = run({QStringLiteral("import"), file});
    QCOMPARE(r.code, 1);
    QVERIFY2(isOneLineMessage(r.err), r.err.constData());
    QVERIFY2(r.err.contains("第 6 行"), r.err.constData());
    QCOMPARE(exportAll(), before);
}

void TestLantoshutReg::refusedInputChangesNothingAndIsShownSafely_data()
{
    // FILE in the arguments stands for a .reg file holding `file`.
    QTest::addColumn<QStringList>("arguments");
    // Contents for a .reg file to import; empty for rows that need no file.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("message");
    const QString main = kMain;
    const QByteArray head = "Windows Registry Editor Version 5.00\n\n"
                            "[HKLM\\Software\\LantoShut\\Main]\n\"IsPromt\"=\"0\"\n";

    // A name with a NUL or a line break would be cut, or would make every
    // later export fail: it is refused where it comes in.
    QTest::newRow("set, line break in the value name")
        << QStringList{QStringLiteral("set"), QStringLiteral("HKLM"), main,
                       QStringLiteral("Is\nPromt"), QStringLiteral("0")}
        << QByteArray() << 1 << QByteArray("值名 \"Is\\x0aPromt\" 含有换行");
    // A carriage return counts as a line break, like \n.
    QTest::newRow("set, carriage return in the value name")
        << QStringList{QStringLiteral("set"), QStringLiteral("HKLM"), main,
                       QStringLiteral("IsPromt\r"), QStringLiteral("0")}
        << QByteArray() << 1 << QByteArray("含有换行");
    QTest::newRow("set, line break in the key name")
        << args({"set", "HKLM", "Software\\Lanto\nShut", "a", "0"}) << QByteArray() << 1
        << QByteArray("键名 \"Software\\Lanto\\x0aShut\" 含有换行");
    QTest::newRow("create, line break in the key name")
        << args({"create", "HKLM", "Software\\LantoShut\\New\nKey"}) << QByteArray() << 1
        << QByteArray("含有换行");
    QTest::newRow("import, NUL in a value name")
        << args({"import", "FILE"}) << head + "\"a" + '\0' + "b\"=\"1\"\n"
        << 1 << QByteArray("第 5 行: 值名 \"a\\x00b\" 含有 NUL");
    QTest::newRow("import, NUL in a key name, UTF-16LE")
        << args({"import", "FILE"})
        << utf16le(QStringLiteral("Windows Registry Editor Version 5.00\r\n[HKLM\\Soft") +
                   QChar(QChar::Null) + QStringLiteral("ware]\r\n"))
        << 1 << QByteArray("第 2 行: 键名 \"Soft\\x00ware\" 含有 NUL");
    QTest::newRow("import, carriage return in a value name")
        << args({"import", "FILE"}) << head + "\"a\rb\"=dword:1\n"
        << 1 << QByteArray("第 5 行: 值名 \"a\\x0db\" 含有换行");

    // What a message quotes back is shown with escapes instead of being
    // handed to the terminal, and only its start when it is long.
    QTest::newRow("screen-clearing sequence as the command")
        << args({"\x1b[2Jfrob"}) << QByteArray() << 1 << QByteArray("未知命令 \"\\x1b[2Jfrob\"");
    QTest::newRow("bell in the hive") << args({"query", "HK\aLM", "Software", "a"}) << QByteArray()
                                      << 1 << QByteArray("未知的根键 \"HK\\x07LM\"");
    QTest::newRow("window-title sequence as a value name")
        << QStringList{QStringLiteral("query"), QStringLiteral("HKLM"), main,
                       QStringLiteral("\x1b]0;owned\a")}
        << QByteArray() << 2
        << QByteArray(
               "HKEY_LOCAL_MACHINE\\Software\\LantoShut\\Main 中没有值 \"\\x1b]0;owned\\x07\"");
    QTest::newRow("C1 control and line separator")
        << QStringList{QStringLiteral("delete"), QStringLiteral("HKLM"), main,
                       QStringLiteral("a") + QChar(0x9B) + QStringLiteral("2J\u2028")}
        << QByteArray() << 2 << QByteArray("中没有值 \"a\\x9b2J\\u2028\"");
    // 400 levels of 200 characters: within the registry's limits, so the
    // key is looked for, and its 80,000-character path is cut in the message.
    QTest::newRow("an 80,000-character key path is cut")
        << QStringList{QStringLiteral("query"), QStringLiteral("HKLM"),
                       QStringLiteral("Software\\") +
                           QString(QString(200, u'x') + u'\\').repeated(399) + QString(200, u'x'),
                       QStringLiteral("a")}
        << QByteArray() << 2
        << "没有键 HKEY_LOCAL_MACHINE\\Software\\" + QByteArray(71, 'x') + "…\n";
    // A key name of 100,000 characters is over the limit, so this is refused (1), not looked for;
    // the message quotes only 20 characters and gives the length.
    QTest::newRow("a 100,000-character key name is refused, its echo cut")
        << QStringList{QStringLiteral("query"), QStringLiteral("HKLM"),
                       QStringLiteral("Software\\") + QString(100000, u'x'), QStringLiteral("a")}
        << QByteArray() << 1 << "键名 \"" + QByteArray(20, 'x') + "…\" 长 100000 个字符";
    QTest::newRow("escape in a file name")
        << args({"import", "/nonexistent/\x1b[31mred.reg"}) << QByteArray() << 1
        << QByteArray("无法读取 /nonexistent/\\x1b[31mred.reg:");
    // The %2 in the file name must come out literally, so the name is not taken as a placeholder
    // when the message is built; the bad bytes quoted from the line are escaped as well.
    QTest::newRow("escape in a bad line, file name with %2")
        << args({"import", "FILE"}) << head + "\"a\"=hex:1b,\x1b[5m\n"
        << 1 << QByteArray("in%2.reg 第 5 行: 错误的十六进制字节 \"\\x1b[5m\"");
    // The line holds a backslash followed by a BEL byte inside the value name; the message shows
    // the backslash and the escaped byte.
    QTest::newRow("bad escape character in a file")
        << args({"import", "FILE"}) << head + "\"a\\\x07\"=\"1\"\n"
        << 1 << QByteArray("第 5 行: 错误的转义 \\\\x07,位于值名");
}

void TestLantoshutReg::refusedInputChangesNothingAndIsShownSafely()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, file);
    QFETCH(int, code);
    QFETCH(QByteArray, message);
    TempXdg xdg;
    QVERIFY(storeIsPromt());
    const QByteArray before = exportAll();
    // Every FILE in the arguments becomes the path of the written file, which carries %2 in its
    // name for the row that checks it.
    if (!file.isEmpty())
        arguments.replaceInStrings(QStringLiteral("FILE"),
                                   writeFile(xdg.path() + QStringLiteral("/in%2.reg"), file));

    const Result r = run(arguments);
    QCOMPARE(r.code, code);
    QVERIFY2(isOneLineMessage(r.err), r.err.constData());
    // On failure the raw message is shown in hex, so escape bytes in it cannot act on the log's
    // terminal.
    QVERIFY2(isPlainText(r.err), r.err.toHex(' ').constData());
    QVERIFY2(r.err.contains(message), r.err.constData());
    // Even the 80,000- and 100,000-character rows must give a message under 300 bytes.
    QVERIFY2(r.err.size() < 300, r.err.left(300).constData());
    // A refused command leaves the store exactly as it was.
    QCOMPARE(exportAll(), before);
}

// A stored text goes to a script exactly as stored, but a terminal shows its
// control characters as escapes, and an export is never poured onto one.
void TestLantoshutReg::terminalNeverGetsStoredControlCharacters()
{
    TempXdg xdg;
    const QString text = QStringLiteral("red \x1b[31mtext\a");
    QCOMPARE(run({QStringLiteral("create"), QStringLiteral("HKLM"), kMain}).code, 0);
    QCOMPARE(
        run({QStringLiteral("set"), QStringLiteral("HKLM"), kMain, QStringLiteral("v"), text}).code,
        0);
    const QStringList query = {QStringLiteral("query"), QStringLiteral("HKLM"), kMain,
                               QStringLiteral("v")};

    // Through a pipe the stored ESC and BEL come out as raw bytes, so a script gets exactly what
    // was set.
    QCOMPARE(run(query).out, text.toUtf8() + '\n');
    const Result shown = runOnTerminal(query);
    QCOMPARE(shown.code, 0);
    // On a terminal the same value is escaped, and the terminal turns the final \n into \r\n.
    QCOMPARE(shown.out, QByteArray("red \\x1b[31mtext\\x07\r\n"));

    const Result exported = runOnTerminal({QStringLiteral("export")});
    // Export refuses to write to a terminal: code 1, no output, and a message that points to
    // redirecting into a .reg file.
    QCOMPARE(exported.code, 1);
    QVERIFY(exported.out.isEmpty());
    QVERIFY2(exported.err.contains("> FILE.reg"), exported.err.constData());
}

void TestLantoshutReg::unreadableStoreIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    // Three stores the program cannot use: random bytes, a folder in place of the file, and a
    // valid SQLite database with another application id and its own table.
    QTest::newRow("garbage bytes") << QStringLiteral("garbage");
    QTest::newRow("folder in its place") << QStringLiteral("folder");
    QTest::newRow("another program's database") << QStringLiteral("foreign");
}

void TestLantoshutReg::unreadableStoreIsLeftAlone()
{
    QFETCH(QString, kind);
    TempXdg xdg;
    const QString path = xdg.storePath();
    const QString folder = QFileInfo(path).path();
    QDir().mkpath(folder);
    if (kind == u"folder") {
        QDir().mkpath(path);
    } else if (kind == u"foreign") {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db, "PRAGMA application_id=1234; CREATE TABLE photos(x)", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
    } else {
        writeFile(path, QByteArray("\x01\x02not a database\xff"));
    }
    // Snapshot of the store's bytes and of every entry in its folder, hidden ones included, so a
    // journal or other file left beside the store would show up.
    const QByteArray bytes = readFile(path);
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden);
    const QString regFile =
        writeFile(xdg.path() + QStringLiteral("/ok.reg"),
                  "Windows Registry Editor Version 5.00\n\n[HKLM\\Software\\A]\n");

    const QList<QStringList> commands = {
        {QStringLiteral("query"), QStringLiteral("HKLM"), kMain, QStringLiteral("IsPromt")},
        {QStringLiteral("query"), QStringLiteral("HKLM"), kMain, QStringLiteral("IsPromt"),
         QStringLiteral("--bytes")},
        {QStringLiteral("set"), QStringLiteral("HKLM"), kMain, QStringLiteral("IsPromt"),
         QStringLiteral("1")},
        {QStringLiteral("create"), QStringLiteral("HKLM"), kMain},
        {QStringLiteral("delete"), QStringLiteral("HKLM"), kMain, QStringLiteral("IsPromt")},
        {QStringLiteral("export")},
        {QStringLiteral("import"), regFile},
    };
    // Every command, reading or writing, must fail with 1, name the store's path and leave the
    // bytes and the folder listing as they were.
    for (const QStringList& command : commands) {
        const Result r = run(command);
        QVERIFY2(r.code == 1, qPrintable(command.join(QLatin1Char(' '))));
        QVERIFY2(isOneLineMessage(r.err), r.err.constData());
        QVERIFY2(r.err.contains(path.toUtf8()), r.err.constData());
        QCOMPARE(readFile(path), bytes);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden), entries);
    }
}

void TestLantoshutReg::readOnlyStoreRefusesWrites()
{
    // Dropping capabilities from the bounding set needs CAP_SETPCAP, so root without it would run
    // the program with its right to ignore permissions and the test could not hold.
    if (geteuid() == 0 && prctl(PR_CAPBSET_READ, CAP_SETPCAP, 0, 0, 0) != 1)
        QSKIP("root without CAP_SETPCAP cannot run the program as a plain user");
    TempXdg xdg;
    const QString folder = storeWithIsPromt(xdg);
    // Folder r-x and store r--, so neither the file nor anything beside it can be written.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(xdg.storePath(), QFile::ReadOwner);
    const QString regFile =
        writeFile(xdg.path() + QStringLiteral("/ok.reg"),
                  "Windows Registry Editor Version 5.00\n\n[HKLM\\Software\\A]\n");

    for (const QStringList& command : QList<QStringList>{
             {QStringLiteral("set"), QStringLiteral("HKLM"), kMain, QStringLiteral("IsPromt"),
              QStringLiteral("0")},
             {QStringLiteral("create"), QStringLiteral("HKLM"), QStringLiteral("Software\\A")},
             {QStringLiteral("delete"), QStringLiteral("HKLM"), kMain, QStringLiteral("IsPromt")},
             {QStringLiteral("import"), regFile}}) {
        const Result r = run(command, true);
        QVERIFY2(r.code == 1, qPrintable(command.join(QLatin1Char(' '))));
        // Each write fails with 1 and a permission message.
        QVERIFY2(r.err.contains("无法写入: 没有权限"), r.err.constData());
    }
    // Reading still works with the store read-only.
    const Result q = run(
        {QStringLiteral("query"), QStringLiteral("HKLM"), kMain, QStringLiteral("IsPromt")}, true);
    QCOMPARE(q.code, 0);
    QCOMPARE(q.out, QByteArray("1\n"));

    // Write permission is given back so the files in the folder can be removed afterwards.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(xdg.storePath(), QFile::ReadOwner | QFile::WriteOwner);
}

void TestLantoshutReg::messagesSayWhatHappened_data()
{
    const auto cmd = [](std::initializer_list<QString> list) { return QStringList(list); };
    // 513 components of "k" joined by backslashes, one level more than the 512 allowed.
    const QString deep = QStringList(513, QStringLiteral("k")).join(QLatin1Char('\\'));
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // A key name of 256 characters is one over the limit of 255 that the message states.
    QTest::newRow("key name of 256") << QString()
                                     << cmd({QStringLiteral("create"), QStringLiteral("HKLM"),
                                             QStringLiteral("Software\\") + QString(256, u'n')})
                                     << 1 << QStringLiteral("长 256 个字符,最多允许 255 个");
    QTest::newRow("513 levels") << QString()
                                << cmd({QStringLiteral("create"), QStringLiteral("HKLM"), deep})
                                << 1 << QStringLiteral("有 513 层,最多允许 512 层");
    // A value name of 16,384 characters is one over the limit of 16,383.
    QTest::newRow("value name of 16384")
        << QString()
        << cmd({QStringLiteral("set"), QStringLiteral("HKLM"), kMain, QString(16384, u'v'),
                QStringLiteral("1")})
        << 1 << QStringLiteral("长 16384 个字符,最多允许 16383 个");
    // A store not yet made: no key, and create makes it.
    QTest::newRow("0-byte store, query")
        << QStringLiteral("empty")
        << cmd({QStringLiteral("query"), QStringLiteral("HKLM"), kMain, QStringLiteral("IsPromt")})
        << 2 << QStringLiteral("没有键");
    QTest::newRow("0-byte store, create")
        << QStringLiteral("empty") << cmd({QStringLiteral("create"), QStringLiteral("HKLM"), kMain})
        << 0 << QString();
    QTest::newRow("folder not readable")
        << QStringLiteral("closed")
        << cmd({QStringLiteral("query"), QStringLiteral("HKLM"), kMain, QStringLiteral("IsPromt")})
        << 1 << QStringLiteral("没有权限");
    // Another connection holds a write lock, so the program's write cannot start; it must fail
    // with 1 and say the store is busy and to try again.
    QTest::newRow("busy") << QStringLiteral("busy")
                          << cmd({QStringLiteral("set"), QStringLiteral("HKLM"), kMain,
                                  QStringLiteral("IsPromt"), QStringLiteral("0")})
                          << 1 << QStringLiteral("正忙(另一个程序正在写入),请再试一次");
}

void TestLantoshutReg::messagesSayWhatHappened()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, command);
    QFETCH(int, code);
    QFETCH(QString, message);
    // Only the closed-folder row runs the program as a plain user, so only it needs the skip.
    if (fault == u"closed" && geteuid() == 0 && prctl(PR_CAPBSET_READ, CAP_SETPCAP, 0, 0, 0) != 1)
        QSKIP("root without CAP_SETPCAP cannot run the program as a plain user");
    TempXdg xdg;
    // Every row starts from a store holding Main\IsPromt = 1, then breaks it as the row's fault
    // says.
    const QString folder = storeWithIsPromt(xdg);
    sqlite3* holder = nullptr;
    if (fault == u"empty") {
        // The store is replaced by a file of 0 bytes at the same path.
        QFile::remove(xdg.storePath());
        writeFile(xdg.storePath(), QByteArray());
    } else if (fault == u"closed") {
        // No permissions at all on the folder: the store cannot even be found in it.
        QFile::setPermissions(folder, {});
    } else if (fault == u"busy") {
        sqlite3_open(QFile::encodeName(xdg.storePath()).constData(), &holder);
        // BEGIN IMMEDIATE takes the write lock at once and keeps it while the program runs.
        sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    const Result r = run(command, fault == u"closed");
    // Closing after the run ends the held transaction; holder is still null in rows that opened
    // nothing, and sqlite3_close on null does nothing.
    sqlite3_close(holder);
    // Permissions are given back before any check, so a failing comparison does not leave a folder
    // that cannot be entered.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
    // A failing row gives one message line; a succeeding row such as create may print nothing.
    QVERIFY2(isOneLineMessage(r.err) || r.err.isEmpty(), r.err.constData());
}

QTEST_GUILESS_MAIN(TestLantoshutReg)
#include "tst_lantoshut_reg.moc"
