// The settings store's read/write rules, over the in-memory registry and the
// SQLite file alike: the byte layout stored settings depend on, the result
// codes, and the first-run defaults.

#include "MemoryRegistry.h"
#include "StoreEncodingCases.h"
#include "platform/linux/IconvCodePage.h"
#include "platform/linux/SqliteRegistry.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr auto HKLM = Registry::LocalMachine;
const QString kKey = QStringLiteral("Software\\LantoShut\\Main");

// One store under test: the fake or a SQLite file in a temporary folder.
struct Store {
    explicit Store(const QString& backend)
    {
        if (backend == QLatin1String("memory")) {
            memory = new MemoryRegistry;
            registry.reset(memory);
        } else {
            SqliteRegistry::OpenResult result{};
            auto sqlite = SqliteRegistry::open(dir.filePath(QStringLiteral("r.sqlite3")), &result);
            sqlite3 = sqlite.get();
            registry = std::move(sqlite);
        }
        reg = std::make_unique<ModReg>(*registry, codePage);
    }

    // The bytes as stored, read past ModReg.
    QByteArray raw(const QString& key, const QString& name)
    {
        return StoreEncoding::storedBytes(*registry, HKLM, key, name);
    }

    void putRaw(const QString& key, const QString& name, const QByteArray& bytes)
    {
        Registry::Handle h = 0;
        registry->createKey(HKLM, key, &h);
        registry->setValue(h, name, Registry::Sz, bytes);
        registry->closeKey(h);
    }

    bool hasKey(const QString& key) { return StoreEncoding::hasKey(*registry, HKLM, key); }

    QTemporaryDir dir;
    IconvCodePage codePage;
    std::unique_ptr<Registry> registry;
    MemoryRegistry* memory = nullptr;
    SqliteRegistry* sqlite3 = nullptr;
    std::unique_ptr<ModReg> reg;
};

const char* const kBackends[] = {"memory", "sqlite"};

} // namespace

class TestModReg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writeStoresTwiceTheLengthAndReadsBack_data();
    void writeStoresTwiceTheLengthAndReadsBack();
    void readsForeignBytes_data();
    void readsForeignBytes();
    void missingKeysAndValues_data() { backends(); }
    void missingKeysAndValues();
    void emptyKeyPathCallsNothing_data() { backends(); }
    void emptyKeyPathCallsNothing();
    void refusedWritesAreDropped();
    void everyCallOpensAndClosesItsKey();
    void deleteCreatesKeyPathAndRemovesValue_data() { backends(); }
    void deleteCreatesKeyPathAndRemovesValue();
    void firstRunDefaults_data() { backends(); }
    void firstRunDefaults();
    void keysAndNamesIgnoreCase();

private:
    static void backends()
    {
        QTest::addColumn<QString>("backend");
        for (const char* b : kBackends)
            QTest::newRow(b) << QString::fromLatin1(b);
    }
};

void TestModReg::writeStoresTwiceTheLengthAndReadsBack_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");

    for (const char* backend : kBackends) {
        for (const StoreEncoding::Written& row : StoreEncoding::writtenRows())
            QTest::addRow("%s: %s", backend, row.name)
                << QString::fromLatin1(backend) << row.text << row.stored;
    }
}

void TestModReg::writeStoresTwiceTheLengthAndReadsBack()
{
    QFETCH(QString, backend);
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    Store s(backend);
    QVERIFY(s.reg->RegCreateKeyPath(HKLM, kKey));

    QVERIFY(s.reg->RegWriteString(HKLM, kKey, QStringLiteral("V"), text));
    QCOMPARE(s.reg->RegLastError(), 0);
    QCOMPARE(s.raw(kKey, QStringLiteral("V")).toHex(' '), stored.toHex(' '));
    QCOMPARE(s.reg->RegReadString(HKLM, kKey, QStringLiteral("V")), text);
    QCOMPARE(s.reg->RegLastError(), 0);
}

void TestModReg::readsForeignBytes_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("expected");

    for (const char* backend : kBackends) {
        for (const StoreEncoding::Foreign& row : StoreEncoding::foreignRows())
            QTest::addRow("%s: %s", backend, row.name)
                << QString::fromLatin1(backend) << row.stored << row.expected;
    }
}

void TestModReg::readsForeignBytes()
{
    QFETCH(QString, backend);
    QFETCH(QByteArray, stored);
    QFETCH(QString, expected);
    Store s(backend);
    s.putRaw(kKey, QStringLiteral("V"), stored);
    QCOMPARE(s.reg->RegReadString(HKLM, kKey, QStringLiteral("V")), expected);
}

void TestModReg::missingKeysAndValues()
{
    QFETCH(QString, backend);
    Store s(backend);

    QCOMPARE(s.reg->RegReadString(HKLM, kKey, QStringLiteral("IsPromt")), QString());
    QCOMPARE(s.reg->RegLastError(), Registry::FileNotFound);

    QVERIFY(!s.reg->RegWriteString(HKLM, kKey, QStringLiteral("IsPromt"), QStringLiteral("1")));
    QCOMPARE(s.reg->RegLastError(), Registry::FileNotFound);
    QVERIFY(!s.hasKey(kKey));
    QVERIFY(!s.hasKey(QStringLiteral("Software\\LantoShut")));

    // A present key with a missing value: "" and the close's result.
    QVERIFY(s.reg->RegCreateKeyPath(HKLM, kKey));
    QCOMPARE(s.reg->RegReadString(HKLM, kKey, QStringLiteral("IsPromt")), QString());
    QCOMPARE(s.reg->RegLastError(), 0);
}

void TestModReg::emptyKeyPathCallsNothing()
{
    QFETCH(QString, backend);
    Store s(backend);
    const QString name = QStringLiteral("V");
    const QString none;

    const std::function<void()> operations[] = {
        [&] { s.reg->RegCreateKeyPath(HKLM, none); },
        [&] { s.reg->RegWriteString(HKLM, none, name, QStringLiteral("x")); },
        [&] { QCOMPARE(s.reg->RegReadString(HKLM, none, name), QString()); },
        [&] { s.reg->RegDeleteValueName(HKLM, none, name); },
    };
    for (const auto& operation : operations) {
        operation();
        QCOMPARE(s.reg->RegLastError(), ModReg::EmptyKeyPath);
    }
    if (s.memory)
        QCOMPARE(s.memory->calls, QStringList());
}

void TestModReg::refusedWritesAreDropped()
{
    Store s(QStringLiteral("memory"));
    s.reg->RegCreateKeyPath(HKLM, kKey);
    s.reg->RegWriteString(HKLM, kKey, QStringLiteral("IsPromt"), QStringLiteral("1"));

    s.memory->setRefuseWrites(true);
    QVERIFY(!s.reg->RegWriteString(HKLM, kKey, QStringLiteral("IsPromt"), QStringLiteral("0")));
    QCOMPARE(s.reg->RegReadString(HKLM, kKey, QStringLiteral("IsPromt")), QStringLiteral("1"));
    QVERIFY(!s.reg->RegCreateKeyPath(HKLM, QStringLiteral("Software\\LantoShut\\Other")));
    QCOMPARE(s.reg->RegLastError(), Registry::AccessDenied);
}

void TestModReg::everyCallOpensAndClosesItsKey()
{
    Store s(QStringLiteral("memory"));
    s.reg->RegCreateKeyPath(HKLM, kKey);
    s.reg->RegWriteString(HKLM, kKey, QStringLiteral("Style"), QStringLiteral("0"));
    s.memory->calls.clear();

    s.reg->RegReadString(HKLM, kKey, QStringLiteral("Style"));
    s.reg->RegWriteString(HKLM, kKey, QStringLiteral("Style"), QStringLiteral("1"));
    const QString open = QStringLiteral("open ") + kKey;
    QCOMPARE(s.memory->calls,
             QStringList({open, QStringLiteral("query Style"), QStringLiteral("query Style"),
                          QStringLiteral("close"), open, QStringLiteral("set Style"),
                          QStringLiteral("close")}));
    QCOMPARE(s.memory->openHandles(), 0);
}

void TestModReg::deleteCreatesKeyPathAndRemovesValue()
{
    QFETCH(QString, backend);
    Store s(backend);
    const QString run = Key::Autorun;

    // Deleting from a key that is not there creates the path and changes
    // nothing else.
    s.reg->RegDeleteValueName(HKLM, run, QStringLiteral("LantoShut_2010"));
    QCOMPARE(s.reg->RegLastError(), Registry::FileNotFound);
    QVERIFY(s.hasKey(run));

    s.reg->RegWriteString(HKLM, run, QStringLiteral("LantoShut_2010"), QStringLiteral("/x"));
    s.reg->RegDeleteValueName(HKLM, run, QStringLiteral("LantoShut_2010"));
    QCOMPARE(s.reg->RegLastError(), 0);
    QCOMPARE(s.raw(run, QStringLiteral("LantoShut_2010")), QByteArray("<no value>"));
}

void TestModReg::firstRunDefaults()
{
    QFETCH(QString, backend);
    Store s(backend);
    QCOMPARE(s.reg->GetFirstRunMark(), QString());

    s.reg->InitDefaultSettings();
    QCOMPARE(s.reg->GetFirstRunMark(), QString());
    for (const QString* key : {&Key::RunPath, &Key::Shut, &Key::Promt, &Key::Part, &Key::Main,
                               &Key::Loction, &Key::FastKey})
        QVERIFY2(s.hasKey(*key), qPrintable(*key));
    QVERIFY(!s.hasKey(Key::First));

    const struct {
        const QString& key;
        const char* name;
        QString text;
    } defaults[] = {
        {Key::Promt, "Prompt", QStringLiteral("在这里输入您要提醒的内容。。。")},
        {Key::Shut, "Style", QStringLiteral("0")},
        {Key::Shut, "IsToday", QStringLiteral("0")},
        {Key::RunPath, "Run1", QStringLiteral("点击添加添加程序路径...")},
        {Key::RunPath, "Run4", QStringLiteral("点击添加添加程序路径...")},
        {Key::Main, "IsPromt", QStringLiteral("1")},
        {Key::Main, "IsClock", QStringLiteral("1")},
        {Key::Main, "IsDesk", QStringLiteral("1")},
    };
    for (const auto& d : defaults)
        QCOMPARE(s.reg->RegReadString(HKLM, d.key, QLatin1String(d.name)), d.text);

    s.reg->MarkFirstRunDone();
    QCOMPARE(s.reg->GetFirstRunMark(), QStringLiteral("Yes"));
    QCOMPARE(s.raw(Key::First, QStringLiteral("Main")).toHex(' '), QByteArray("59 65 73 00 00 00"));
}

void TestModReg::keysAndNamesIgnoreCase()
{
    Store s(QStringLiteral("sqlite"));
    s.reg->RegCreateKeyPath(HKLM, QStringLiteral("Software\\LantoShut\\Main"));
    s.reg->RegWriteString(HKLM, QStringLiteral("SOFTWARE\\lantoshut\\main"),
                          QStringLiteral("isPROMT"), QStringLiteral("0"));
    QCOMPARE(s.reg->RegReadString(HKLM, QStringLiteral("software\\LantoShut\\MAIN"),
                                  QStringLiteral("IsPromt")),
             QStringLiteral("0"));
    // The hives are apart.
    QCOMPARE(s.reg->RegReadString(Registry::CurrentUser,
                                  QStringLiteral("Software\\LantoShut\\Main"),
                                  QStringLiteral("IsPromt")),
             QString());
}

QTEST_GUILESS_MAIN(TestModReg)
#include "tst_modreg.moc"
