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
    void batchLandsWhole_data() { backends(); }
    void batchLandsWhole();
    void batchFailingMidwayLeavesNothing_data();
    void batchFailingMidwayLeavesNothing();
    void nestedBatchesJoinTheOuter_data();
    void nestedBatchesJoinTheOuter();
    void readOnlyStoreRefusesTheWholeBatch();
    void batchRefusedByTheStoreLeavesItsBatchAlone();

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

namespace {

const QString kShut = QStringLiteral("Software\\LantoShut\\Shut");
const char* const kScheduleNames[] = {"Op1", "Op2", "TxtTime", "Style"};

// A stored "reboot at 22:30" schedule, the values a new save replaces.
void storeOldSchedule(Store& s)
{
    s.reg->RegCreateKeyPath(HKLM, kShut);
    for (const char* name : kScheduleNames)
        s.reg->RegWriteString(HKLM, kShut, QLatin1String(name), QStringLiteral("old"));
}

QStringList scheduleValues(Store& s)
{
    QStringList values;
    for (const char* name : kScheduleNames)
        values << s.reg->RegReadString(HKLM, kShut, QLatin1String(name));
    return values;
}

const QStringList kOld(4, QStringLiteral("old"));
const QStringList kNew(4, QStringLiteral("new"));

} // namespace

void TestModReg::batchLandsWhole()
{
    QFETCH(QString, backend);
    Store s(backend);
    storeOldSchedule(s);
    {
        ModReg::WriteBatch batch(*s.reg);
        for (const char* name : kScheduleNames)
            QVERIFY(s.reg->RegWriteString(HKLM, kShut, QLatin1String(name), QStringLiteral("new")));
        QVERIFY(batch.commit());
        // A second commit changes nothing and tells the same.
        QVERIFY(batch.commit());
    }
    QCOMPARE(s.reg->RegLastWriteError(), Registry::Success);
    QCOMPARE(scheduleValues(s), kNew);
    // Writes after the batch are single writes again.
    QVERIFY(s.reg->RegWriteString(HKLM, kShut, QStringLiteral("Op1"), QStringLiteral("later")));
    QCOMPARE(s.reg->RegReadString(HKLM, kShut, QStringLiteral("Op1")), QStringLiteral("later"));
}

void TestModReg::batchFailingMidwayLeavesNothing_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<long>("code");
    for (const char* b : kBackends) {
        const QString backend = QString::fromLatin1(b);
        QTest::addRow("%s: a key that is gone", b)
            << backend << QStringLiteral("missing key") << long(Registry::FileNotFound);
        QTest::addRow("%s: given up before commit", b)
            << backend << QStringLiteral("given up") << long(Registry::IoFailed);
    }
    QTest::newRow("sqlite: a name the store cannot hold")
        << QStringLiteral("sqlite") << QStringLiteral("long name") << long(Registry::NameTooLong);
    QTest::newRow("memory: disk full on the third write")
        << QStringLiteral("memory") << QStringLiteral("disk full") << long(Registry::DiskFull);
    QTest::newRow("memory: the commit fails")
        << QStringLiteral("memory") << QStringLiteral("commit") << long(Registry::IoFailed);
}

void TestModReg::batchFailingMidwayLeavesNothing()
{
    QFETCH(QString, backend);
    QFETCH(QString, fault);
    QFETCH(long, code);
    Store s(backend);
    storeOldSchedule(s);
    if (fault == QLatin1String("disk full"))
        s.memory->refuseWritesAfter(2);
    if (fault == QLatin1String("commit"))
        s.memory->failNextCommit();

    bool committed = true;
    {
        ModReg::WriteBatch batch(*s.reg);
        QVERIFY(s.reg->RegWriteString(HKLM, kShut, QStringLiteral("Op1"), QStringLiteral("new")));
        QVERIFY(s.reg->RegWriteString(HKLM, kShut, QStringLiteral("Op2"), QStringLiteral("new")));
        if (fault == QLatin1String("missing key"))
            QVERIFY(!s.reg->RegWriteString(HKLM, QStringLiteral("Software\\LantoShut\\Gone"),
                                           QStringLiteral("x"), QStringLiteral("new")));
        if (fault == QLatin1String("long name"))
            QVERIFY(
                !s.reg->RegWriteString(HKLM, kShut, QString(20000, u'n'), QStringLiteral("new")));
        if (s.memory)
            s.memory->calls.clear();
        const bool rest =
            s.reg->RegWriteString(HKLM, kShut, QStringLiteral("TxtTime"), QStringLiteral("new")) &&
            s.reg->RegWriteString(HKLM, kShut, QStringLiteral("Style"), QStringLiteral("new"));
        QCOMPARE(rest, fault == QLatin1String("given up") || fault == QLatin1String("commit"));
        // After a failure the rest of the batch does not reach the store.
        if (s.memory && !rest)
            QVERIFY2(!s.memory->calls.join(u' ').contains(QLatin1String("set Style")),
                     qPrintable(s.memory->calls.join(u',')));
        if (fault != QLatin1String("given up"))
            committed = batch.commit();
    }
    if (fault != QLatin1String("given up"))
        QVERIFY(!committed);
    QCOMPARE(s.reg->RegLastWriteError(), code);
    QCOMPARE(scheduleValues(s), kOld);
}

void TestModReg::nestedBatchesJoinTheOuter_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("inner"); // what the inner batch does
    QTest::addColumn<bool>("outerFails");
    QTest::addColumn<bool>("lands");
    for (const char* b : kBackends) {
        const QString backend = QString::fromLatin1(b);
        QTest::addRow("%s: both commit", b) << backend << QStringLiteral("commit") << false << true;
        QTest::addRow("%s: the outer fails after the inner committed", b)
            << backend << QStringLiteral("commit") << true << false;
        QTest::addRow("%s: the inner gives up", b)
            << backend << QStringLiteral("give up") << false << false;
        QTest::addRow("%s: the inner fails", b)
            << backend << QStringLiteral("fail") << false << false;
    }
}

void TestModReg::nestedBatchesJoinTheOuter()
{
    QFETCH(QString, backend);
    QFETCH(QString, inner);
    QFETCH(bool, outerFails);
    QFETCH(bool, lands);
    Store s(backend);
    storeOldSchedule(s);

    ModReg::WriteBatch outer(*s.reg);
    s.reg->RegWriteString(HKLM, kShut, QStringLiteral("Op1"), QStringLiteral("new"));
    s.reg->RegWriteString(HKLM, kShut, QStringLiteral("Op2"), QStringLiteral("new"));
    {
        ModReg::WriteBatch nested(*s.reg);
        s.reg->RegWriteString(HKLM, kShut, QStringLiteral("TxtTime"), QStringLiteral("new"));
        if (inner == QLatin1String("fail"))
            s.reg->RegWriteString(HKLM, QStringLiteral("Software\\LantoShut\\Gone"),
                                  QStringLiteral("x"), QStringLiteral("new"));
        if (inner != QLatin1String("give up"))
            QCOMPARE(nested.commit(), inner == QLatin1String("commit"));
    }
    // The inner commit lands nothing by itself: the outer batch is open.
    if (s.memory)
        QVERIFY(s.memory->inBatch());
    s.reg->RegWriteString(HKLM, kShut, QStringLiteral("Style"), QStringLiteral("new"));
    if (outerFails)
        s.reg->RegWriteString(HKLM, {}, QStringLiteral("x"), QStringLiteral("new"));
    QCOMPARE(outer.commit(), lands);
    QCOMPARE(scheduleValues(s), lands ? kNew : kOld);
    if (s.memory)
        QCOMPARE(s.memory->batchesBegun(), 1);
}

void TestModReg::readOnlyStoreRefusesTheWholeBatch()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.sqlite3"));
    IconvCodePage codePage;
    {
        SqliteRegistry::OpenResult result{};
        auto writable = SqliteRegistry::open(path, &result);
        QVERIFY(writable);
        ModReg reg(*writable, codePage);
        reg.RegCreateKeyPath(HKLM, kShut);
        for (const char* name : kScheduleNames)
            reg.RegWriteString(HKLM, kShut, QLatin1String(name), QStringLiteral("old"));
    }
    SqliteStoreFile::Options options;
    options.mayWrite = false;
    SqliteStoreFile::Opened status;
    auto readOnly = SqliteRegistry::open(path, options, &status);
    QVERIFY(readOnly);
    QVERIFY(readOnly->isReadOnly());
    ModReg reg(*readOnly, codePage);
    {
        ModReg::WriteBatch batch(reg);
        for (const char* name : kScheduleNames)
            QVERIFY(!reg.RegWriteString(HKLM, kShut, QLatin1String(name), QStringLiteral("new")));
        QVERIFY(!reg.RegCreateKeyPath(HKLM, QStringLiteral("Software\\LantoShut\\New")));
        QVERIFY(!batch.commit());
    }
    QCOMPARE(reg.RegLastWriteError(), Registry::AccessDenied);
    for (const char* name : kScheduleNames)
        QCOMPARE(reg.RegReadString(HKLM, kShut, QLatin1String(name)), QStringLiteral("old"));
}

void TestModReg::batchRefusedByTheStoreLeavesItsBatchAlone()
{
    // An import holds the store's batch; a save that starts meanwhile is
    // refused as busy and must not roll back the import's writes.
    Store s(QStringLiteral("memory"));
    storeOldSchedule(s);
    QCOMPARE(s.registry->beginBatch(), Registry::Success);
    s.memory->putRaw(HKLM, kShut, QStringLiteral("Imported"), QByteArray("1\0", 2));
    {
        ModReg::WriteBatch batch(*s.reg);
        QVERIFY(!s.reg->RegWriteString(HKLM, kShut, QStringLiteral("Op1"), QStringLiteral("new")));
        QVERIFY(!batch.commit());
    }
    QCOMPARE(s.reg->RegLastWriteError(), Registry::Busy);
    QVERIFY(s.memory->inBatch());
    QCOMPARE(s.registry->commitBatch(), Registry::Success);
    QCOMPARE(s.reg->RegReadString(HKLM, kShut, QStringLiteral("Imported")), QStringLiteral("1"));
    QCOMPARE(scheduleValues(s), kOld);
}

QTEST_GUILESS_MAIN(TestModReg)
#include "tst_modreg.moc"
