// The settings file on disk: nothing acknowledged is lost when the process is
// killed, a damaged file is moved aside (never deleted) for a fresh store, a
// store that is only busy, unreadable by permission or may not be written is
// never moved and still reads, readers never write, stores of the earlier
// layout keep working, the registry's limits hold, and reads kept from one
// read group to the next never hide a write.

#include "platform/linux/IconvCodePage.h"
#include "platform/linux/SqliteRegistry.h"
#include "platform/linux/UserStore.h"
#include "settings/ModReg.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr auto HKLM = Registry::LocalMachine;
const QString kKey = QStringLiteral("Software\\LantoShut\\Main");

// While alive, this thread is subject to file permissions even as root, so a
// read-only folder is read-only to the test as it is to a user.
class WithoutFileOverride {
public:
    WithoutFileOverride()
    {
        header.version = _LINUX_CAPABILITY_VERSION_3;
        syscall(SYS_capget, &header, saved);
        __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        syscall(SYS_capset, &header, reduced);
    }
    ~WithoutFileOverride() { syscall(SYS_capset, &header, saved); }

private:
    __user_cap_header_struct header{};
    __user_cap_data_struct saved[2]{};
};

QString integrity(const QString& path)
{
    sqlite3* db = nullptr;
    QString result = QStringLiteral("cannot open");
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

void writeSettings(const QString& path, const QString& value)
{
    SqliteRegistry::OpenResult result{};
    auto registry = SqliteRegistry::open(path, &result);
    QVERIFY(registry);
    IconvCodePage cp;
    ModReg reg(*registry, cp);
    reg.RegCreateKeyPath(HKLM, kKey);
    QVERIFY(reg.RegWriteString(HKLM, kKey, QStringLiteral("IsPromt"), value));
}

// The app and lantoshut-reg: two connections to one new store.
struct TwoConnections {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.sqlite3"));
    SqliteRegistry::OpenResult result{};
    std::unique_ptr<SqliteRegistry> a = SqliteRegistry::open(path, &result);
    std::unique_ptr<SqliteRegistry> b = SqliteRegistry::open(path, &result);
    IconvCodePage cp;
    ModReg regA{*a, cp};
    ModReg regB{*b, cp};
};

} // namespace

class TestSqliteStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedWriterLosesNothingAcknowledged();
    void unreadableFileIsMovedAsideForFreshStore_data();
    void unreadableFileIsMovedAsideForFreshStore();
    void readOnlyFolderReadsButRefusesWrites();
    void noFolderAtAllGivesEmptyStore();
    void twoConnectionsSeeEachOthersWrites();
    void readGroupsFollowEveryWrite_data();
    void readGroupsFollowEveryWrite();
    void zeroByteFileIsAStoreNotYetMade();
    void storeThatCannotBeUsedNowIsNeverMoved_data();
    void storeThatCannotBeUsedNowIsNeverMoved();
    void readOnlyFolderSeesCommittedLog();
    void readersNeverWrite();
    void earlierLayoutIsMigratedAndStillReads();
    void registryLimits_data();
    void registryLimits();
    void storeReplacedUnderUs_data();
    void storeReplacedUnderUs();
    void batchAcrossReplacementLandsNowhere();
    void restoredBackupIsReadAsRestored_data();
    void restoredBackupIsReadAsRestored();
    void earlierWriteAheadStoreChangesOver();
    void newStoreIsTheUsersAlone();
    void noWritesInsideAReadGroup();
};

void TestSqliteStore::killedWriterLosesNothingAcknowledged()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.sqlite3"));
    QProcess writer;
    writer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/store_writer"), {path});
    QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));

    int acknowledged = -1;
    while (acknowledged < 150 && writer.waitForReadyRead(10000)) {
        while (writer.canReadLine()) {
            const QByteArray line = writer.readLine().trimmed();
            if (line.startsWith("ok "))
                acknowledged = line.mid(3).toInt();
        }
    }
    QVERIFY2(acknowledged >= 150, "the writer stopped early");
    writer.kill(); // SIGKILL, mid-write
    writer.waitForFinished();

    QCOMPARE(integrity(path), QStringLiteral("ok"));
    SqliteRegistry::OpenResult result{};
    auto registry = SqliteRegistry::open(path, &result);
    QVERIFY(registry);
    IconvCodePage cp;
    ModReg reg(*registry, cp);
    for (int i = 0; i <= acknowledged; ++i)
        QCOMPARE(reg.RegReadString(HKLM, QStringLiteral("Software\\LantoShut\\Durable"),
                                   QStringLiteral("v%1").arg(i)),
                 QStringLiteral("值%1").arg(i));
}

void TestSqliteStore::unreadableFileIsMovedAsideForFreshStore_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("garbage bytes") << QStringLiteral("garbage");
    QTest::newRow("folder in its place") << QStringLiteral("folder");
    QTest::newRow("damaged page after a good header") << QStringLiteral("damaged");
    QTest::newRow("another program's database") << QStringLiteral("foreign");
    QTest::newRow("another program's database, unstamped") << QStringLiteral("unstamped");
}

void TestSqliteStore::unreadableFileIsMovedAsideForFreshStore()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lantoshut/registry.sqlite3"));
    QDir().mkpath(dir.filePath(QStringLiteral("lantoshut")));
    QByteArray original;
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    } else if (kind == QLatin1String("damaged")) {
        writeSettings(path, QStringLiteral("1"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.size() >= 8192);
        f.seek(4096); // the first table page, past the header
        f.write(QByteArray(2048, '\xAB'));
        f.close();
    } else if (kind == QLatin1String("foreign") || kind == QLatin1String("unstamped")) {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db,
                     kind == QLatin1String("foreign")
                         ? "PRAGMA application_id=1234; CREATE TABLE photos(x)"
                         : "CREATE TABLE photos(x)",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    } else {
        original = QByteArray("\x01\x02not a database\xff", 17);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    QFile::copy(path, path + QStringLiteral("-wal")); // a journal that must go with it

    UserStore store = openUserStore(path);
    QCOMPARE(store.notice, UserStore::Notice::Recovered);
    QVERIFY(store.registry);
    QVERIFY(!store.registry->isReadOnly());
    QVERIFY(QFileInfo::exists(store.movedTo));
    QVERIFY(store.movedTo.startsWith(path + QStringLiteral(".broken-")));
    if (kind == QLatin1String("unstamped")) {
        // Left exactly as the other program had it: none of our tables added.
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(store.movedTo).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT group_concat(name) FROM sqlite_master", -1, &st, nullptr);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        QCOMPARE(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                 QStringLiteral("photos"));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    if (kind == QLatin1String("garbage")) {
        QFile moved(store.movedTo);
        QVERIFY(moved.open(QIODevice::ReadOnly));
        QCOMPARE(moved.readAll(), original);
    }

    // The fresh store works and is a first run.
    IconvCodePage cp;
    ModReg reg(*store.registry, cp);
    QCOMPARE(reg.GetFirstRunMark(), QString());
    reg.MarkFirstRunDone();
    QCOMPARE(reg.GetFirstRunMark(), QStringLiteral("Yes"));
}

void TestSqliteStore::readOnlyFolderReadsButRefusesWrites()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("lantoshut"));
    const QString path = folder + QStringLiteral("/registry.sqlite3");
    writeSettings(path, QStringLiteral("1"));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    WithoutFileOverride asUser;

    UserStore store = openUserStore(path);
    QCOMPARE(store.notice, UserStore::Notice::ReadOnly);
    IconvCodePage cp;
    ModReg reg(*store.registry, cp);
    QCOMPARE(reg.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")), QStringLiteral("1"));
    QVERIFY(!reg.RegWriteString(HKLM, kKey, QStringLiteral("IsPromt"), QStringLiteral("0")));
    QVERIFY(!reg.RegCreateKeyPath(HKLM, QStringLiteral("Software\\LantoShut\\New")));
    QCOMPARE(reg.RegLastError(), Registry::AccessDenied);
    QCOMPARE(reg.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")), QStringLiteral("1"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("registry.sqlite3")});

    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestSqliteStore::noFolderAtAllGivesEmptyStore()
{
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    {
        WithoutFileOverride asUser;
        UserStore store = openUserStore(dir.filePath(QStringLiteral("lantoshut/registry.sqlite3")));
        QCOMPARE(store.notice, UserStore::Notice::Unavailable);
        QVERIFY(store.registry);
        IconvCodePage cp;
        ModReg reg(*store.registry, cp);
        QCOMPARE(reg.GetFirstRunMark(), QString());
        QVERIFY(!reg.RegCreateKeyPath(HKLM, QStringLiteral("Software\\LantoShut\\First")));
        QCOMPARE(reg.RegLastError(), Registry::AccessDenied);
        reg.MarkFirstRunDone();
        QCOMPARE(reg.GetFirstRunMark(), QString());
    }
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestSqliteStore::twoConnectionsSeeEachOthersWrites()
{
    // The app and lantoshut-reg share the file; a value written by one is
    // what the other's next read returns. Within a read group (the period
    // checker's tick, a matter of microseconds) reads see one state: a
    // write waits for the group and is refused as busy if it lasts; the
    // next group sees the write made after it.
    TwoConnections two;
    SqliteRegistry& a = *two.a;
    ModReg& regA = two.regA;
    ModReg& regB = two.regB;
    regA.RegCreateKeyPath(HKLM, kKey);
    for (const char* v : {"1", "0", "中文"}) {
        regB.RegWriteString(HKLM, kKey, QStringLiteral("IsPromt"), QString::fromUtf8(v));
        QCOMPARE(regA.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")), QString::fromUtf8(v));
    }
    {
        Registry::ReadGroup group(a);
        QCOMPARE(regA.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")), QStringLiteral("中文"));
        QVERIFY(!regB.RegWriteString(HKLM, kKey, QStringLiteral("IsPromt"), QStringLiteral("2")));
        QCOMPARE(regB.RegLastWriteError(), Registry::Busy);
        QCOMPARE(regA.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")), QStringLiteral("中文"));
    }
    QVERIFY(regB.RegWriteString(HKLM, kKey, QStringLiteral("IsPromt"), QStringLiteral("2")));
    Registry::ReadGroup group(a);
    QCOMPARE(regA.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")), QStringLiteral("2"));
}

void TestSqliteStore::readGroupsFollowEveryWrite_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<QString>("change");
    for (bool own : {true, false}) {
        const char* who = own ? "own" : "other";
        for (const char* change : {"set", "delete", "add", "new key"})
            QTest::addRow("%s, %s", who, change) << own << QString::fromLatin1(change);
    }
}

void TestSqliteStore::readGroupsFollowEveryWrite()
{
    // The period checker reads the same values in a read group every 50 ms,
    // and the store keeps them between groups while nothing was written:
    // a write of this connection or of another one (lantoshut-reg) is
    // still what the next group reads, also for a key or a value that was
    // missing when it was last read.
    QFETCH(bool, own);
    QFETCH(QString, change);
    TwoConnections two;
    SqliteRegistry& a = *two.a;
    ModReg& regA = two.regA;
    ModReg& regB = two.regB;
    ModReg& writer = own ? regA : regB;
    const QString key = change == u"new key" ? QStringLiteral("Software\\LantoShut\\Later") : kKey;
    const QString name = QStringLiteral("check1");
    regA.RegCreateKeyPath(HKLM, kKey);
    const bool storedBefore = change == u"set" || change == u"delete";
    if (storedBefore)
        QVERIFY(regA.RegWriteString(HKLM, kKey, name, QStringLiteral("1")));
    const QString before = storedBefore ? QStringLiteral("1") : QString();
    auto groupRead = [&] {
        Registry::ReadGroup group(a);
        const QString first = regA.RegReadString(HKLM, key, name);
        return regA.RegReadString(HKLM, key, name) == first ? first : QStringLiteral("unsteady");
    };
    for (int tick = 0; tick < 3; ++tick)
        QCOMPARE(groupRead(), before);

    QString after = QStringLiteral("0");
    if (change == u"delete") {
        writer.RegDeleteValueName(HKLM, key, name);
        after.clear();
    } else {
        QVERIFY(writer.RegCreateKeyPath(HKLM, key));
        QVERIFY(writer.RegWriteString(HKLM, key, name, after));
    }
    for (int tick = 0; tick < 3; ++tick)
        QCOMPARE(groupRead(), after);
    // Reads outside a group agree.
    QCOMPARE(regA.RegReadString(HKLM, key, name), after);
}

void TestSqliteStore::zeroByteFileIsAStoreNotYetMade()
{
    // What a creator killed before it finished leaves: not damage.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.sqlite3"));
    QFile(path).open(QIODevice::WriteOnly);
    UserStore store = openUserStore(path);
    QCOMPARE(store.notice, UserStore::Notice::None);
    QVERIFY(store.movedTo.isEmpty());
    QCOMPARE(QDir(dir.path())
                 .entryList({QStringLiteral("*.broken-*"), QStringLiteral(".*.new-*")},
                            QDir::Files | QDir::Hidden),
             QStringList());
    IconvCodePage cp;
    ModReg reg(*store.registry, cp);
    reg.MarkFirstRunDone();
    QCOMPARE(reg.GetFirstRunMark(), QStringLiteral("Yes"));
}

void TestSqliteStore::storeThatCannotBeUsedNowIsNeverMoved_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("notice");
    QTest::addColumn<int>("cause");
    // Another program holds the store exclusively: read from a copy.
    QTest::newRow("busy") << QStringLiteral("busy") << int(UserStore::Notice::ReadOnly)
                          << int(SqliteRegistry::Cause::Busy);
    // The user may not read the file at all: defaults, file untouched.
    QTest::newRow("no permission")
        << QStringLiteral("unreadable") << int(UserStore::Notice::Unavailable)
        << int(SqliteRegistry::Cause::NoPermission);
    QTest::newRow("file may not be written")
        << QStringLiteral("readonly-file") << int(UserStore::Notice::ReadOnly)
        << int(SqliteRegistry::Cause::NoPermission);
}

void TestSqliteStore::storeThatCannotBeUsedNowIsNeverMoved()
{
    QFETCH(QString, fault);
    QFETCH(int, notice);
    QFETCH(int, cause);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.sqlite3"));
    writeSettings(path, QStringLiteral("1"));
    sqlite3* holder = nullptr;
    if (fault == QLatin1String("busy")) {
        sqlite3_open(QFile::encodeName(path).constData(), &holder);
        QCOMPARE(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
    } else if (fault == QLatin1String("unreadable")) {
        QFile::setPermissions(path, {});
    } else {
        QFile::setPermissions(path, QFile::ReadOwner);
    }
    {
        WithoutFileOverride asUser;
        UserStore store = openUserStore(path);
        QCOMPARE(int(store.notice), notice);
        QCOMPARE(int(store.cause), cause);
        QVERIFY(store.movedTo.isEmpty());
        IconvCodePage cp;
        ModReg reg(*store.registry, cp);
        QCOMPARE(reg.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")),
                 notice == int(UserStore::Notice::ReadOnly) ? QStringLiteral("1") : QString());
        QVERIFY(!reg.RegWriteString(HKLM, kKey, QStringLiteral("IsPromt"), QStringLiteral("0")));
    }
    sqlite3_close(holder);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(QDir(dir.path()).entryList({QStringLiteral("*.broken-*")}).isEmpty());
    QCOMPARE(integrity(path), QStringLiteral("ok"));
    UserStore again = openUserStore(path);
    QCOMPARE(again.notice, UserStore::Notice::None);
    IconvCodePage cp;
    ModReg reg(*again.registry, cp);
    QCOMPARE(reg.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")), QStringLiteral("1"));
}

void TestSqliteStore::readOnlyFolderSeesCommittedLog()
{
    // A store whose log was never written back, in a folder we may not
    // write: what was committed is in the log only.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("lantoshut"));
    const QString path = folder + QStringLiteral("/registry.sqlite3");
    QDir().mkpath(folder);
    const QString source = dir.filePath(QStringLiteral("source.sqlite3"));
    // A store an earlier version left in write-ahead mode, and a reader of
    // another program inside a transaction all along (so it stays in that
    // mode): the writer cannot empty its log after each write.
    writeSettings(source, QStringLiteral("1"));
    sqlite3* reader = nullptr;
    sqlite3_open(QFile::encodeName(source).constData(), &reader);
    QCOMPARE(sqlite3_exec(reader, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM vals;", nullptr, nullptr, nullptr),
             SQLITE_OK);
    SqliteRegistry::Options quick;
    quick.busyTimeoutMs = 100;
    SqliteStoreFile::Opened status;
    auto writer = SqliteRegistry::open(source, quick, &status);
    QVERIFY(writer);
    IconvCodePage cp;
    ModReg w(*writer, cp);
    w.RegCreateKeyPath(HKLM, kKey);
    for (int i = 0; i < 50; ++i)
        QVERIFY(w.RegWriteString(HKLM, kKey, QStringLiteral("v%1").arg(i), QString::number(i)));
    QVERIFY(QFile::copy(source, path));
    QVERIFY(QFile::copy(source + QStringLiteral("-wal"), path + QStringLiteral("-wal")));
    QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
    sqlite3_close(reader);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    {
        WithoutFileOverride asUser;
        UserStore store = openUserStore(path);
        QCOMPARE(store.notice, UserStore::Notice::ReadOnly);
        ModReg reg(*store.registry, cp);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(reg.RegReadString(HKLM, kKey, QStringLiteral("v%1").arg(i)),
                     QString::number(i));
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestSqliteStore::readersNeverWrite()
{
    QTemporaryDir dir;
    SqliteRegistry::Options reader;
    reader.mayWrite = false;
    SqliteStoreFile::Opened status;
    // Another program's empty database, and an unstamped empty one: a
    // reader finds no keys and leaves both byte for byte; the app sets only
    // the unstamped one up and moves the foreign one aside.
    for (const char* sql : {"PRAGMA user_version=7", "PRAGMA application_id=99", ""}) {
        const QString path = dir.filePath(QStringLiteral("db%1").arg(qHash(QByteArray(sql))));
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE; CREATE TABLE t(x); DROP TABLE t;", nullptr,
                     nullptr, nullptr);
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        auto registry = SqliteRegistry::open(path, reader, &status);
        if (registry) {
            Registry::Handle key = 0;
            QCOMPARE(registry->openKey(HKLM, kKey, &key), Registry::FileNotFound);
        } else {
            QCOMPARE(status.cause, SqliteRegistry::Cause::NotOurs);
        }
        registry.reset();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        file.close();
        UserStore store = openUserStore(path);
        QCOMPARE(store.notice, *sql ? UserStore::Notice::Recovered : UserStore::Notice::None);
    }
    // No store at all: a reader makes none.
    const QString none = dir.filePath(QStringLiteral("sub/none.sqlite3"));
    QVERIFY(SqliteRegistry::open(none, reader, &status));
    QCOMPARE(status.result, SqliteRegistry::OpenResult::NotMade);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("sub"))));
}

void TestSqliteStore::earlierLayoutIsMigratedAndStillReads()
{
    // Layout 1: every key row holds its whole path, every parent its row.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.sqlite3"));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    QCOMPARE(sqlite3_exec(db, R"sql(
        PRAGMA journal_mode=WAL;
        CREATE TABLE keys(id INTEGER PRIMARY KEY, hive INTEGER NOT NULL, path TEXT NOT NULL,
            fold TEXT NOT NULL, UNIQUE(hive, fold));
        CREATE TABLE vals(key_id INTEGER NOT NULL REFERENCES keys(id), name TEXT NOT NULL,
            fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,
            PRIMARY KEY(key_id, fold)) WITHOUT ROWID;
        INSERT INTO keys VALUES(1, 2147483650, 'Software', 'software');
        INSERT INTO keys VALUES(2, 2147483650, 'Software\LantoShut', 'software\lantoshut');
        INSERT INTO keys VALUES(3, 2147483650, 'Software\LantoShut\Main', 'software\lantoshut\main');
        INSERT INTO keys VALUES(4, 2147483649, 'Software', 'software');
        INSERT INTO vals VALUES(3, 'IsPromt', 'ispromt', 1, x'3100');
        PRAGMA application_id=1280528967; PRAGMA user_version=1;
    )sql",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);

    IconvCodePage cp;
    SqliteRegistry::Options reader;
    reader.mayWrite = false;
    SqliteStoreFile::Opened status;
    {
        auto registry = SqliteRegistry::open(path, reader, &status);
        QVERIFY(registry);
        ModReg reg(*registry, cp);
        QCOMPARE(reg.RegReadString(HKLM, QStringLiteral("SOFTWARE\\lantoshut\\MAIN"),
                                   QStringLiteral("ispromt")),
                 QStringLiteral("1"));
    }
    int version = 0;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
    sqlite3_step(st);
    version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    QCOMPARE(version, 1); // the reader left it as it was

    UserStore store = openUserStore(path);
    QCOMPARE(store.notice, UserStore::Notice::None);
    ModReg reg(*store.registry, cp);
    QCOMPARE(reg.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")), QStringLiteral("1"));
    QVERIFY(reg.RegWriteString(HKLM, kKey, QStringLiteral("IsPromt"), QStringLiteral("0")));
    QVERIFY(reg.RegCreateKeyPath(HKLM, QStringLiteral("Software\\LantoShut\\New")));
    QVERIFY(reg.RegCreateKeyPath(Registry::CurrentUser, QStringLiteral("Software\\X")));
    QStringList paths;
    for (const auto& key : store.registry->keys())
        paths << (key.hive == HKLM ? u"HKLM\\" : u"HKCU\\") + key.path;
    QCOMPARE(
        paths.join(u' '),
        QStringLiteral("HKLM\\Software HKLM\\Software\\LantoShut HKLM\\Software\\LantoShut\\Main "
                       "HKLM\\Software\\LantoShut\\New HKCU\\Software HKCU\\Software\\X"));
}

void TestSqliteStore::registryLimits_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<int>("valueNameLength");
    QTest::addColumn<long>("expected");
    QTest::newRow("512 levels of 255 characters") << 512 << 255 << 16383 << Registry::Success;
    QTest::newRow("513 levels") << 513 << 1 << 1 << Registry::KeyTooDeep;
    QTest::newRow("a key name of 256") << 3 << 256 << 1 << Registry::NameTooLong;
    QTest::newRow("a value name of 16384") << 3 << 10 << 16384 << Registry::NameTooLong;
}

void TestSqliteStore::registryLimits()
{
    QFETCH(int, depth);
    QFETCH(int, nameLength);
    QFETCH(int, valueNameLength);
    QFETCH(long, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.sqlite3"));
    SqliteRegistry::OpenResult result{};
    auto registry = SqliteRegistry::open(path, &result);
    QStringList names;
    for (int i = 0; i < depth; ++i)
        names << QString(nameLength, QLatin1Char('a' + i % 26));
    const QString keyPath = names.join(QLatin1Char('\\'));
    Registry::Handle key = 0;
    long rc = registry->createKey(HKLM, keyPath, &key);
    if (rc == Registry::Success) {
        rc = registry->setValue(key, QString(valueNameLength, QLatin1Char('v')), Registry::Sz,
                                QByteArray("x"));
        registry->closeKey(key);
    }
    QCOMPARE(rc, expected);
    if (expected == Registry::Success) {
        // Each level holds its own name only: the store grows with what it
        // holds, not with the square of the depth (layout 1 took 67 MB).
        registry.reset();
        QVERIFY2(QFileInfo(path).size() < 1024 * 1024,
                 qPrintable(QString::number(QFileInfo(path).size())));
        registry = SqliteRegistry::open(path, &result);
        QCOMPARE(registry->openKey(HKLM, keyPath.toUpper(), &key), Registry::Success);
    }
}

void TestSqliteStore::storeReplacedUnderUs_data()
{
    QTest::addColumn<QString>("how");
    // A backup put back with mv, a sync tool's rename, an import into a
    // new file moved into place.
    QTest::newRow("renamed over") << QStringLiteral("rename");
    // rm, then a command that makes a store afresh.
    QTest::newRow("deleted and made again") << QStringLiteral("recreate");
    // rm, and nothing made yet.
    QTest::newRow("deleted only") << QStringLiteral("delete");
}

void TestSqliteStore::storeReplacedUnderUs()
{
    // The running app holds its connection for hours. When its file is
    // replaced, it reads and writes the store now at the path from the next
    // call on; a handle of the old file never reaches into the new one.
    // With no store at the path, it reads what it had and refuses writes,
    // which would go where nobody reads them.
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.sqlite3"));
    SqliteRegistry::OpenResult result{};
    auto app = SqliteRegistry::open(path, &result);
    QVERIFY(app);
    IconvCodePage cp;
    ModReg reg(*app, cp);
    QVERIFY(reg.RegCreateKeyPath(HKLM, kKey));
    QVERIFY(reg.RegWriteString(HKLM, kKey, QStringLiteral("IsPromt"), QStringLiteral("old")));
    {
        Registry::ReadGroup group(*app); // the checker's tick, as before the change
        QCOMPARE(reg.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")), QStringLiteral("old"));
    }
    Registry::Handle held = 0;
    QCOMPARE(app->openKey(HKLM, kKey, &held), Registry::Success);

    auto makeStore = [&](const QString& where) {
        auto other = SqliteRegistry::open(where, &result);
        QVERIFY(other);
        ModReg tool(*other, cp);
        QVERIFY(tool.RegCreateKeyPath(HKLM, kKey));
        QVERIFY(tool.RegWriteString(HKLM, kKey, QStringLiteral("IsPromt"), QStringLiteral("new")));
    };
    if (how == u"rename") {
        const QString made = dir.filePath(QStringLiteral("restored.sqlite3"));
        makeStore(made);
        QVERIFY(::rename(QFile::encodeName(made).constData(),
                         QFile::encodeName(path).constData()) == 0);
    } else {
        QVERIFY(QFile::remove(path));
        if (how == u"recreate")
            makeStore(path);
    }
    const bool replaced = how != u"delete";
    QCOMPARE(app->followsPath(), false);

    {
        Registry::ReadGroup group(*app);
        QCOMPARE(reg.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")),
                 replaced ? QStringLiteral("new") : QStringLiteral("old"));
    }
    QCOMPARE(app->followsPath(), replaced);
    std::uint32_t size = 0;
    QCOMPARE(app->queryValue(held, QStringLiteral("IsPromt"), nullptr, nullptr, &size),
             replaced ? Registry::InvalidHandle : Registry::Success);
    QCOMPARE(reg.RegWriteString(HKLM, kKey, QStringLiteral("Later"), QStringLiteral("x")),
             replaced);
    QCOMPARE(reg.RegLastWriteError(), replaced ? Registry::Success : Registry::IoFailed);
    QCOMPARE(reg.RegCreateKeyPath(HKLM, QStringLiteral("Software\\LantoShut\\Other")) != 0,
             replaced);
    QCOMPARE(app->setValue(held, QStringLiteral("Later"), Registry::Sz, QByteArray("y")),
             replaced ? Registry::InvalidHandle : Registry::IoFailed);
    QCOMPARE(app->closeKey(held), Registry::Success);

    // What another program finds at the path.
    if (replaced) {
        auto tool = SqliteRegistry::open(path, &result);
        ModReg fromTool(*tool, cp);
        QCOMPARE(fromTool.RegReadString(HKLM, kKey, QStringLiteral("Later")), QStringLiteral("x"));
        QCOMPARE(fromTool.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")),
                 QStringLiteral("new"));
        QCOMPARE(integrity(path), QStringLiteral("ok"));
    } else {
        QVERIFY(!SqliteStoreFile::exists(path));
        // A store made later is followed from then on.
        makeStore(path);
        QCOMPARE(reg.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")), QStringLiteral("new"));
        QVERIFY(reg.RegWriteString(HKLM, kKey, QStringLiteral("Later"), QStringLiteral("x")));
    }
}

void TestSqliteStore::batchAcrossReplacementLandsNowhere()
{
    // A save of several values that began on the old file: all of it
    // fails, none of it is in the new store.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.sqlite3"));
    const QString made = dir.filePath(QStringLiteral("restored.sqlite3"));
    SqliteRegistry::OpenResult result{};
    auto app = SqliteRegistry::open(path, &result);
    IconvCodePage cp;
    ModReg reg(*app, cp);
    QVERIFY(reg.RegCreateKeyPath(HKLM, kKey));
    writeSettings(made, QStringLiteral("new"));
    QCOMPARE(app->beginBatch(), Registry::Success);
    Registry::Handle key = 0;
    QCOMPARE(app->openKey(HKLM, kKey, &key), Registry::Success);
    QCOMPARE(app->setValue(key, QStringLiteral("IsPromt"), Registry::Sz, QByteArray("1\0", 2)),
             Registry::Success);
    QVERIFY(::rename(QFile::encodeName(made).constData(), QFile::encodeName(path).constData()) ==
            0);
    QCOMPARE(app->setValue(key, QStringLiteral("IsDesk"), Registry::Sz, QByteArray("1\0", 2)),
             Registry::IoFailed);
    QCOMPARE(app->commitBatch(), Registry::IoFailed);
    app->closeKey(key);
    QCOMPARE(reg.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")), QStringLiteral("new"));
    QCOMPARE(reg.RegReadString(HKLM, kKey, QStringLiteral("IsDesk")), QString());
}

void TestSqliteStore::restoredBackupIsReadAsRestored_data()
{
    QTest::addColumn<QString>("how");
    // A backup tool or the user puts a copy back while the program runs.
    QTest::newRow("moved over (mv, rsync)") << QStringLiteral("mv");
    QTest::newRow("copied over in place (cp)") << QStringLiteral("cp");
}

void TestSqliteStore::restoredBackupIsReadAsRestored()
{
    // The file alone is the store: whatever the program and the tools
    // wrote before, and whatever another reader held open meanwhile, a
    // backup put in its place is read as it was saved, by the program and
    // by lantoshut-reg, and nothing of the file before it is ever written
    // into it.
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.sqlite3"));
    const QString backup = dir.filePath(QStringLiteral("backup.sqlite3"));
    SqliteRegistry::OpenResult result{};
    auto app = SqliteRegistry::open(path, &result);
    QVERIFY(app);
    IconvCodePage cp;
    ModReg reg(*app, cp);
    QVERIFY(reg.RegCreateKeyPath(HKLM, kKey));
    QVERIFY(reg.RegWriteString(HKLM, kKey, QStringLiteral("IsPromt"), QStringLiteral("saved")));
    QVERIFY(QFile::copy(path, backup));

    // Later values, some written while another program held a read
    // transaction: refused as busy while it does (never a log left behind
    // that a restored file would be read through), stored once it ends.
    for (int i = 0; i < 20; ++i)
        QVERIFY(
            reg.RegWriteString(HKLM, kKey, QStringLiteral("v%1").arg(i), QStringLiteral("later")));
    sqlite3* reader = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &reader);
    QCOMPARE(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM vals;", nullptr, nullptr, nullptr),
             SQLITE_OK);
    QVERIFY(!reg.RegWriteString(HKLM, kKey, QStringLiteral("IsPromt"), QStringLiteral("blocked")));
    QCOMPARE(reg.RegLastWriteError(), Registry::Busy);
    sqlite3_close(reader);
    QVERIFY(reg.RegWriteString(HKLM, kKey, QStringLiteral("IsPromt"), QStringLiteral("later")));
    {
        Registry::ReadGroup group(*app);
        QCOMPARE(reg.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")), QStringLiteral("later"));
    }
    for (const char* suffix : {"-wal", "-journal", "-shm"})
        QVERIFY2(!QFileInfo::exists(path + QLatin1String(suffix)), suffix);

    if (how == u"mv") {
        QVERIFY(::rename(QFile::encodeName(backup).constData(),
                         QFile::encodeName(path).constData()) == 0);
    } else {
        QFile from(backup);
        QFile to(path);
        QVERIFY(from.open(QIODevice::ReadOnly) && to.open(QIODevice::ReadWrite));
        const QByteArray bytes = from.readAll();
        QCOMPARE(to.write(bytes), bytes.size());
        to.resize(bytes.size());
    }
    {
        Registry::ReadGroup group(*app);
        QCOMPARE(reg.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")), QStringLiteral("saved"));
        QCOMPARE(reg.RegReadString(HKLM, kKey, QStringLiteral("v3")), QString());
    }
    {
        SqliteRegistry::Options tool;
        tool.mayWrite = false;
        SqliteStoreFile::Opened status;
        auto reader2 = SqliteRegistry::open(path, tool, &status);
        ModReg fromTool(*reader2, cp);
        QCOMPARE(fromTool.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")),
                 QStringLiteral("saved"));
    }
    // The program goes on writing into the restored store, and closing it
    // leaves the restored file whole with only its own values and the new.
    QVERIFY(reg.RegWriteString(HKLM, kKey, QStringLiteral("After"), QStringLiteral("x")));
    app.reset();
    QCOMPARE(integrity(path), QStringLiteral("ok"));
    auto again = SqliteRegistry::open(path, &result);
    ModReg check(*again, cp);
    QCOMPARE(check.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")), QStringLiteral("saved"));
    QCOMPARE(check.RegReadString(HKLM, kKey, QStringLiteral("After")), QStringLiteral("x"));
    QCOMPARE(check.RegReadString(HKLM, kKey, QStringLiteral("v3")), QString());
}

void TestSqliteStore::earlierWriteAheadStoreChangesOver()
{
    // A store an earlier version kept in write-ahead mode, with values only
    // in its log: the first open that may write keeps them all and leaves
    // the file alone as the store, with no log beside it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.sqlite3"));
    writeSettings(path, QStringLiteral("1"));
    {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3* holder = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &holder);
        sqlite3_exec(holder, "BEGIN; SELECT count(*) FROM vals;", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "UPDATE vals SET data=CAST('2' || char(0) AS BLOB) WHERE fold='ispromt'",
                     nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(db);
    }
    QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
    SqliteRegistry::OpenResult result{};
    auto app = SqliteRegistry::open(path, &result);
    QVERIFY(app);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
    IconvCodePage cp;
    ModReg reg(*app, cp);
    QCOMPARE(reg.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")), QStringLiteral("2"));
}

void TestSqliteStore::newStoreIsTheUsersAlone()
{
    // Reminder texts and program paths are the user's own: a store made
    // here, and the folders made for it, are for the user alone; a folder
    // that was there keeps its rights.
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("shared"))));
    QFile::setPermissions(dir.filePath(QStringLiteral("shared")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                              QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                              QFile::ExeOther);
    const QString path = dir.filePath(QStringLiteral("shared/config/lantoshut/registry.sqlite3"));
    writeSettings(path, QStringLiteral("1"));
    const auto mode = [](const QString& p) {
        struct stat st {};
        ::stat(QFile::encodeName(p).constData(), &st);
        return st.st_mode & 0777;
    };
    QCOMPARE(mode(path), 0600u);
    QCOMPARE(mode(dir.filePath(QStringLiteral("shared/config/lantoshut"))), 0700u);
    QCOMPARE(mode(dir.filePath(QStringLiteral("shared/config"))), 0700u);
    QCOMPARE(mode(dir.filePath(QStringLiteral("shared"))), 0755u);
}

void TestSqliteStore::noWritesInsideAReadGroup()
{
    // A read group sees one state of the store; a write made inside it
    // would ride on the group's transaction. It is refused, and the same
    // write right after the group lands.
    TwoConnections two;
    QVERIFY(two.regA.RegCreateKeyPath(HKLM, kKey));
    {
        Registry::ReadGroup group(*two.a);
        QVERIFY(
            !two.regA.RegWriteString(HKLM, kKey, QStringLiteral("IsPromt"), QStringLiteral("1")));
        QCOMPARE(two.regA.RegLastWriteError(), Registry::Busy);
        QVERIFY(!two.regA.RegCreateKeyPath(HKLM, QStringLiteral("Software\\LantoShut\\New")));
        QCOMPARE(two.a->beginBatch(), Registry::Busy);
    }
    QVERIFY(two.regA.RegWriteString(HKLM, kKey, QStringLiteral("IsPromt"), QStringLiteral("1")));
    QCOMPARE(two.regB.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestSqliteStore)
#include "tst_sqlitestore.moc"
