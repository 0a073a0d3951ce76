// .reg files: what we export reads back to the exact stored bytes, files from
// the registry editor and from a text editor read alike, and a bad file names
// its line and changes nothing.

#include "MemoryRegistry.h"
#include "platform/linux/IconvCodePage.h"
#include "platform/linux/SqliteRegistry.h"
#include "settings/ModReg.h"
#include "settings/RegFile.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr auto HKLM = Registry::LocalMachine;
constexpr auto HKCU = Registry::CurrentUser;

// Drops the blanks so fromHex sees one run of digits, e.g. "31 00" gives the two bytes 0x31 0x00.
QByteArray hex(const char* spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

// Builds the bytes a UTF-16LE file holds: the FF FE mark, then each code unit low byte first, e.g.
// 'A' (0x0041) becomes 41 00.
QByteArray utf16le(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

// One line per operation, so a failed comparison shows what differs.
QStringList describe(const QList<RegFile::Operation>& ops)
{
    QStringList out;
    for (const RegFile::Operation& op : ops) {
        // Reads like "4 create HKLM\Software\LantoShut\Main": the file line the parser gave, the
        // kind, then hive and key path.
        QString line = QStringLiteral("%1 %2 %3\\%4")
                           .arg(op.line)
                           .arg(op.kind == RegFile::Operation::Kind::CreateKey  ? u"create"
                                : op.kind == RegFile::Operation::Kind::SetValue ? u"set"
                                                                                : u"delete")
                           .arg(op.hive == HKLM ? u"HKLM" : u"HKCU", op.keyPath);
        // Sets and deletes add the value name in brackets; the default value has an empty name and
        // shows as "[]".
        if (op.kind != RegFile::Operation::Kind::CreateKey)
            line += QStringLiteral(" [%1]").arg(op.name);
        // Sets add the type name and the data as spaced hex; empty data leaves the line ending in
        // a blank after the type, as the Empty entry expects.
        if (op.kind == RegFile::Operation::Kind::SetValue)
            line += QLatin1Char(' ') + RegFile::typeName(op.type) + QLatin1Char(' ') +
                    QString::fromLatin1(op.data.toHex(' '));
        out << line;
    }
    return out;
}

// The one header the parser accepts and the writer emits; badHeaderOrEncodingIsRefused shows
// REGEDIT4, or this line after a blank line, is refused.
const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00\r\n");

// A hand-written file that uses every form an import accepts.
const QString kHandWritten =
    kHeader + QStringLiteral("\r\n"
                             "; settings from the old machine\r\n"
                             "[HKEY_LOCAL_MACHINE\\Software\\LantoShut\\Main]\r\n"
                             "\"IsPromt\"=\"1\"\r\n"
                             "\"Prompt\"=\"该起床了\"\r\n"
                             "  \"Path\" = \"C:\\\\Program Files\\\\\\\"x\\\"\"  \r\n"
                             "\"Raw\"=hex(1):59,65,\\\r\n"
                             "  73,00\r\n"
                             "\"Bin\"=HEX:0a,FF,\r\n"
                             "\"Num\"=dword:0000001f\r\n"
                             "\"Multi\"=hex(7):61,00,00\r\n"
                             "\"Empty\"=hex(1):\r\n"
                             "@=\"default\"\r\n"
                             "\"Old\"=-\r\n"
                             "\r\n"
                             "[hkcu\\Software\\Other]\r\n");

const QStringList kHandWrittenOps = {
    QStringLiteral("4 create HKLM\\Software\\LantoShut\\Main"),
    QStringLiteral("5 set HKLM\\Software\\LantoShut\\Main [IsPromt] REG_SZ 31 00"),
    QStringLiteral("6 set HKLM\\Software\\LantoShut\\Main [Prompt] REG_SZ b8 c3 c6 f0 b4 b2 c1 cb"),
    QStringLiteral("7 set HKLM\\Software\\LantoShut\\Main [Path] REG_SZ ") +
        QString::fromLatin1(hex("43 3a 5c 50 72 6f 67 72 61 6d 20 46 69 6c 65 73 5c 22 78 22")
                                .append(QByteArray(20, '\0'))
                                .toHex(' ')),
    QStringLiteral("8 set HKLM\\Software\\LantoShut\\Main [Raw] REG_SZ 59 65 73 00"),
    QStringLiteral("10 set HKLM\\Software\\LantoShut\\Main [Bin] REG_BINARY 0a ff"),
    QStringLiteral("11 set HKLM\\Software\\LantoShut\\Main [Num] REG_DWORD 1f 00 00 00"),
    QStringLiteral("12 set HKLM\\Software\\LantoShut\\Main [Multi] REG_MULTI_SZ 61 00 00"),
    QStringLiteral("13 set HKLM\\Software\\LantoShut\\Main [Empty] REG_SZ "),
    QStringLiteral("14 set HKLM\\Software\\LantoShut\\Main [] REG_SZ 64 65 66 61 75 6c 74 00 00 "
                   "00 00 00 00 00"),
    QStringLiteral("15 delete HKLM\\Software\\LantoShut\\Main [Old]"),
    QStringLiteral("17 create HKCU\\Software\\Other"),
};

// Passes every call through to the real store, but refuses the value
// named "refuse", as a store can refuse any write halfway through an import.
class RefusingRegistry final : public Registry {
public:
    // Holds a reference only: the wrapped store must outlive this object.
    explicit RefusingRegistry(Registry& inner) : m_inner(inner) {}
    long openKey(Hive h, const QString& p, Handle* k) override { return m_inner.openKey(h, p, k); }
    long createKey(Hive h, const QString& p, Handle* k) override
    {
        return m_inner.createKey(h, p, k);
    }
    long queryValue(Handle k, const QString& n, std::uint32_t* t, char* d,
                    std::uint32_t* s) override
    {
        return m_inner.queryValue(k, n, t, d, s);
    }
    long setValue(Handle k, const QString& n, std::uint32_t t, const QByteArray& d) override
    {
        // Refuses before the inner store is reached, so nothing of the refused value is written;
        // every other call, batches included, goes straight through.
        return n == u"refuse" ? AccessDenied : m_inner.setValue(k, n, t, d);
    }
    long deleteValue(Handle k, const QString& n) override { return m_inner.deleteValue(k, n); }
    long closeKey(Handle k) override { return m_inner.closeKey(k); }
    long beginBatch() override { return m_inner.beginBatch(); }
    long commitBatch() override { return m_inner.commitBatch(); }
    // Forwarded so the inner store itself undoes what an import wrote before the refusal.
    void rollbackBatch() override { m_inner.rollbackBatch(); }

private:
    Registry& m_inner;
};

} // namespace

class TestRegFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exportReadsBackToTheSameBytes();
    void exportLooksLikeTheEditorsFiles();
    void readsEveryEncodingAlike_data();
    void readsEveryEncodingAlike();
    void badFileNamesItsLine_data();
    void badFileNamesItsLine();
    void badHeaderOrEncodingIsRefused_data();
    void badHeaderOrEncodingIsRefused();
    void refusedWriteRollsBackTheWholeImport();

private:
    // One code page for every parse and for ModReg::encode, so expected text bytes and parsed text
    // bytes come from the same conversion.
    IconvCodePage m_codePage;
};

void TestRegFile::exportReadsBackToTheSameBytes()
{
    // Besides plain values, these are data that do not fit the usual form of their type (bytes
    // after the terminator, no terminator, no bytes, a two-byte dword, an unnumbered type
    // 0x20000), a name that needs escaping, the default value, and 200 bytes that must wrap; each
    // must come back with the same type and bytes.
    const QList<RegFile::Key> keys = {
        {HKLM, QStringLiteral("Software\\LantoShut"), {}},
        {HKLM,
         QStringLiteral("Software\\LantoShut\\Main"),
         {
             {QStringLiteral("IsPromt"), Registry::Sz, hex("59 65 73 00 00 00")},
             {QStringLiteral("One"), Registry::Sz, hex("31 00")},
             {QStringLiteral("Foreign"), Registry::Sz, hex("59 65 73 00")},
             {QStringLiteral("Empty"), Registry::Sz, {}},
             {QStringLiteral("提醒"), Registry::Sz,
              ModReg::encode(m_codePage, QStringLiteral("在这里输入"))},
             {QStringLiteral("back\\slash \"quoted\""), Registry::Sz, hex("31 00")},
             {QString(), Registry::Sz, hex("41 00")},
             {QStringLiteral("Long"), Registry::Binary, QByteArray(200, '\x5A')},
             {QStringLiteral("Dword"), Registry::Dword, hex("78 56 34 12")},
             {QStringLiteral("ShortDword"), Registry::Dword, hex("01 02")},
             {QStringLiteral("Odd"), 0x20000, hex("00 ff")},
         }},
        {HKCU, QStringLiteral("Software\\Microsoft\\Internet Explorer\\Main"), {}},
    };
    QString error;
    // Returns the whole file; on a refusal the error text is set and the result is empty, as
    // checked below.
    const QByteArray file = RegFile::write(keys, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const RegFile::ParseResult parsed = RegFile::parse(file, m_codePage);
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    QList<RegFile::Key> read;
    // Rebuilds keys from the operations: each create starts a new key and each later set joins the
    // last one; this works because the parser never yields a value before a key ("value before any
    // key" row).
    for (const RegFile::Operation& op : parsed.operations) {
        if (op.kind == RegFile::Operation::Kind::CreateKey)
            read.append({op.hive, op.keyPath, {}});
        else
            read.last().values.append({op.name, op.type, op.data});
    }
    // The comparison is by position, so the export must keep key order and value order, and keys
    // without values must still come back.
    QCOMPARE(read.size(), keys.size());
    for (qsizetype k = 0; k < keys.size(); ++k) {
        QCOMPARE(read[k].hive, keys[k].hive);
        QCOMPARE(read[k].path, keys[k].path);
        QCOMPARE(read[k].values.size(), keys[k].values.size());
        for (qsizetype v = 0; v < keys[k].values.size(); ++v) {
            QCOMPARE(read[k].values[v].name, keys[k].values[v].name);
            QCOMPARE(read[k].values[v].type, keys[k].values[v].type);
            QCOMPARE(read[k].values[v].data, keys[k].values[v].data);
        }
    }

    // A line break in a name cannot be written; the export says so rather
    // than writing a file that reads back as something else.
    QVERIFY(RegFile::write(
                {{HKLM, QStringLiteral("K"), {{QStringLiteral("a\nb"), Registry::Sz, {}}}}}, &error)
                .isEmpty());
    // The same wording the parser uses for a line break in a name, as the "line break in a value
    // name" row expects.
    QVERIFY(error.contains(u"含有换行"));
}

void TestRegFile::exportLooksLikeTheEditorsFiles()
{
    QString error;
    // Why the first line holds 21 bytes: "\"Run1\"=hex(1):" is 14 characters, and each "ab," adds
    // 3, so 14 + 21 * 3 = 77; the other 9 of the 30 bytes go on the continuation line.
    const QByteArray file =
        RegFile::write({{HKLM,
                         QStringLiteral("Software\\LantoShut\\RunPath"),
                         {{QStringLiteral("Run1"), Registry::Sz, QByteArray(30, '\xAB')},
                          {QStringLiteral("Flag"), Registry::Dword, hex("1f 00 00 00")}}}},
                       &error);
    // Lines break after the byte that reaches column 77, continuation lines
    // start with two blanks; lower-case hex, CRLF, UTF-16LE with its mark.
    const QString expected =
        kHeader + QStringLiteral("\r\n"
                                 "[HKEY_LOCAL_MACHINE\\Software\\LantoShut\\RunPath]\r\n"
                                 "\"Run1\"=hex(1):ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,"
                                 "ab,ab,ab,ab,ab,\\\r\n"
                                 "  ab,ab,ab,ab,ab,ab,ab,ab,ab\r\n"
                                 "\"Flag\"=dword:0000001f\r\n"
                                 "\r\n");
    // Compared as raw bytes, so encoding, mark, line ends and letter case must all match exactly,
    // not just the text.
    QCOMPARE(file, utf16le(expected));
}

void TestRegFile::readsEveryEncodingAlike_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("UTF-16LE with byte order mark") << utf16le(kHandWritten);
    QTest::newRow("UTF-8 with byte order mark")
        << QByteArray("\xEF\xBB\xBF") + kHandWritten.toUtf8();
    QTest::newRow("UTF-8 without byte order mark") << kHandWritten.toUtf8();
    // Removing every CR also turns "\\\r\n" into a backslash followed directly by LF, so
    // continuations must work with bare LF; the line numbers stay the same.
    QTest::newRow("LF line ends") << QString(kHandWritten).remove(QLatin1Char('\r')).toUtf8();
}

void TestRegFile::readsEveryEncodingAlike()
{
    QFETCH(QByteArray, file);
    // Every encoding must give the same list, line numbers included, as the hand-written
    // expectation.
    const RegFile::ParseResult parsed = RegFile::parse(file, m_codePage);
    QVERIFY2(parsed.ok(),
             qPrintable(QStringLiteral("line %1: %2").arg(parsed.errorLine).arg(parsed.error)));
    QCOMPARE(describe(parsed.operations), kHandWrittenOps);
}

void TestRegFile::badFileNamesItsLine_data()
{
    QTest::addColumn<QString>("body"); // what follows the header line
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");

    const QString key = QStringLiteral("[HKLM\\Software\\LantoShut\\Main]\n\"IsPromt\"=\"1\"\n");
    QTest::newRow("another hive") << QStringLiteral("\n[HKEY_CLASSES_ROOT\\x]\n") << 3
                                  << QStringLiteral("未知的根键 \"HKEY_CLASSES_ROOT\"");
    QTest::newRow("key deletion") << QStringLiteral("\n[-HKLM\\Software\\LantoShut]\n") << 3
                                  << QStringLiteral("不支持删除键");
    QTest::newRow("bare hive") << QStringLiteral("[HKLM\\]\n") << 2 << QStringLiteral("没有路径");
    // Only a "]" needs to appear in the message, not its exact wording.
    QTest::newRow("no closing bracket") << QStringLiteral("[HKLM\\x\n") << 2 << QStringLiteral("]");
    QTest::newRow("value before any key")
        << QStringLiteral("\"a\"=\"1\"\n") << 2 << QStringLiteral("之前有值");
    QTest::newRow("bad escape in a name")
        << key + QStringLiteral("\"a\\nb\"=\"1\"\n") << 4 << QStringLiteral("错误的转义 \\n");
    QTest::newRow("bad escape in a text")
        << key + QStringLiteral("\"a\"=\"C:\\temp\"\n") << 4 << QStringLiteral("错误的转义 \\t");
    // The backslash escapes the closing quote, so the name runs to the end of the line.
    QTest::newRow("name without closing quote")
        << key + QStringLiteral("\"a\\\"=1\n") << 4 << QStringLiteral("缺少右引号");
    QTest::newRow("text after the value")
        << key + QStringLiteral("\"a\"=\"1\" 2\n") << 4 << QStringLiteral("右引号后有多余的文字");
    QTest::newRow("no equals sign")
        << key + QStringLiteral("\"a\" \"1\"\n") << 4 << QStringLiteral("值名后应为 =");
    QTest::newRow("bad hex byte on a continuation line")
        << key + QStringLiteral("\"a\"=hex:01,02,\\\n  03,0g\n") << 5
        << QStringLiteral("错误的十六进制字节 \"0g\"");
    QTest::newRow("three-digit hex byte") << key + QStringLiteral("\"a\"=hex:100\n") << 4
                                          << QStringLiteral("错误的十六进制字节 \"100\"");
    QTest::newRow("missing byte") << key + QStringLiteral("\"a\"=hex:01,,02\n") << 4
                                  << QStringLiteral("缺少字节");
    // No newline at the end: the file stops right after the continuation backslash.
    QTest::newRow("continuation at the end of the file")
        << key + QStringLiteral("\"a\"=hex:01,\\") << 4 << QStringLiteral("续行的值中间结束");
    QTest::newRow("bad value type")
        << key + QStringLiteral("\"a\"=hex(zz):01\n") << 4 << QStringLiteral("错误的值类型");
    QTest::newRow("bad dword") << key + QStringLiteral("\"a\"=dword:123456789\n") << 4
                               << QStringLiteral("错误的 dword");
    QTest::newRow("unknown data") << key + QStringLiteral("\"a\"=str(2):\"x\"\n") << 4
                                  << QStringLiteral("未知的值数据");
    // A mark that is not at the very start is ordinary stray text on the line where it stands.
    QTest::newRow("byte order mark inside the file")
        << QStringLiteral("\uFEFF\n") << 2 << QStringLiteral("多余的文字");
    QTest::newRow("stray text") << key + QStringLiteral("IsPromt=1\n") << 4
                                << QStringLiteral("多余的文字");
    // Names the store or an export could not give back as they were read.
    const QString nul(QChar::Null);
    QTest::newRow("NUL in a value name")
        << key + QStringLiteral("\"a") + nul + QStringLiteral("b\"=\"1\"\n") << 4
        << QStringLiteral("值名 \"a\\x00b\" 含有 NUL");
    QTest::newRow("NUL in a key name")
        << QStringLiteral("\n[HKLM\\Software\\A") + nul + QStringLiteral("\\B]\n") << 3
        << QStringLiteral("键名 \"Software\\A\\x00\\B\" 含有 NUL");
    QTest::newRow("line break in a value name") << key + QStringLiteral("\"a\rb\"=hex:01\n") << 4
                                                << QStringLiteral("值名 \"a\\x0db\" 含有换行");
    QTest::newRow("line break in a key name")
        << QStringLiteral("[HKLM\\Software\\A\rB]\n") << 2
        << QStringLiteral("键名 \"Software\\A\\x0dB\" 含有换行");
}

void TestRegFile::badFileNamesItsLine()
{
    QFETCH(QString, body);
    QFETCH(int, line);
    QFETCH(QString, message);
    const QString text = QStringLiteral("Windows Registry Editor Version 5.00\n") + body;
    // Each body is parsed as UTF-8 without a mark and as UTF-16LE with one; both must give the
    // same line and message.
    for (const QByteArray& file : {text.toUtf8(), utf16le(text)}) {
        const RegFile::ParseResult parsed = RegFile::parse(file, m_codePage);
        QVERIFY(!parsed.ok());
        QVERIFY2(parsed.error.contains(message), qPrintable(parsed.error));
        QCOMPARE(parsed.errorLine, line);
        QVERIFY(parsed.operations.isEmpty()); // nothing of a bad file is applied
        // The error must fit on one line of output, even when the name it quotes holds a line
        // break.
        QVERIFY(!parsed.error.contains(QLatin1Char('\n')));
    }
}

void TestRegFile::badHeaderOrEncodingIsRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");

    const QByteArray good = kHeader.toUtf8() + "\r\n[HKLM\\Software\\LantoShut\\Main]\r\n";
    QTest::newRow("empty file") << QByteArray() << 1 << QStringLiteral("第一行必须是");
    QTest::newRow("version 4 header")
        << QByteArray("REGEDIT4\r\n\r\n") << 1 << QStringLiteral("第一行必须是");
    QTest::newRow("header after a blank line")
        << QByteArray("\r\n") + good << 1 << QStringLiteral("第一行必须是");
    // "是" saved in code page 936 by an editor that does not do UTF-8.
    QTest::newRow("code page 936 text") << good + "\"a\"=\"\xCA\xC7\"\r\n"
                                        << 4 << QStringLiteral("不是 UTF-8");
    // Cutting one byte leaves an odd byte count, and the error falls on the last line, 4.
    QTest::newRow("UTF-16 cut off mid-character")
        << utf16le(QString::fromUtf8(good) + QStringLiteral("\"a\"=\"1\"")).chopped(1) << 4
        << QStringLiteral("UTF-16 字符的中间结束");
    QTest::newRow("UTF-16 big-endian")
        << QByteArray("\xFE\xFF\0W", 4) << 1 << QStringLiteral("big-endian");
}

void TestRegFile::badHeaderOrEncodingIsRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QString, message);
    const RegFile::ParseResult parsed = RegFile::parse(file, m_codePage);
    // ok() is not checked here; a non-empty matching error and no operations must hold for every
    // row.
    QVERIFY2(parsed.error.contains(message), qPrintable(parsed.error));
    QCOMPARE(parsed.errorLine, line);
    QVERIFY(parsed.operations.isEmpty());
}

void TestRegFile::refusedWriteRollsBackTheWholeImport()
{
    QTemporaryDir dir;
    // Starts the real store with IsPromt already "1", to see that the import's change to it is
    // undone.
    SqliteRegistry::OpenResult result{};
    auto store = SqliteRegistry::open(dir.filePath(QStringLiteral("r.sqlite3")), &result);
    QVERIFY(store);
    const QString key = QStringLiteral("Software\\LantoShut\\Main");
    Registry::Handle h = 0;
    store->createKey(HKLM, key, &h);
    store->setValue(h, QStringLiteral("IsPromt"), Registry::Sz, hex("31 00"));
    store->closeKey(h);

    // File lines: 3 opens Main, 4 sets IsPromt, 5 opens New, 6 sets a, 7 sets refuse, giving five
    // operations with the refused one last.
    const QByteArray file =
        kHeader.toUtf8() +
        "\r\n[HKLM\\Software\\LantoShut\\Main]\r\n\"IsPromt\"=\"0\"\r\n"
        "[HKLM\\Software\\LantoShut\\New]\r\n\"a\"=\"1\"\r\n\"refuse\"=\"1\"\r\n";
    const RegFile::ParseResult parsed = RegFile::parse(file, m_codePage);
    QVERIFY(parsed.ok());
    RefusingRegistry refusing(*store);
    int line = 0;
    // apply passes on the store's own code and reports the file line of the operation that failed.
    QCOMPARE(RegFile::apply(refusing, parsed.operations, &line), Registry::AccessDenied);
    QCOMPARE(line, 7);

    // New is absent and IsPromt is still "1", so all four writes made before the refusal were
    // undone with it, not just the refused one.
    QCOMPARE(store->openKey(HKLM, QStringLiteral("Software\\LantoShut\\New"), &h),
             Registry::FileNotFound);
    QCOMPARE(store->openKey(HKLM, key, &h), Registry::Success);
    // Exactly the two bytes "1" and its terminator; IsPromt "1" is stored as 31 00.
    char data[2] = {};
    std::uint32_t size = sizeof data;
    QCOMPARE(store->queryValue(h, QStringLiteral("IsPromt"), nullptr, data, &size),
             Registry::Success);
    QCOMPARE(QByteArray(data, 2), hex("31 00"));
    store->closeKey(h);

    // The same file without the refused value lands whole.
    MemoryRegistry memory;
    // The first four operations are everything except the refused value; applied to a memory store
    // they all land, and IsPromt "0" is stored as 30 00.
    QCOMPARE(RegFile::apply(memory, parsed.operations.mid(0, 4), &line), Registry::Success);
    QCOMPARE(memory.rawValue(HKLM, QStringLiteral("Software\\LantoShut\\New"), QStringLiteral("a")),
             hex("31 00"));
    QCOMPARE(memory.rawValue(HKLM, key, QStringLiteral("IsPromt")), hex("30 00"));
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestRegFile)
#include "tst_regfile.moc"
