// The settings file on disk: nothing acknowledged is lost when the process is
// killed, a damaged file is moved aside (never deleted) for a fresh store, a
// store the user may not write still reads.

#include "platform/linux/IconvCodePage.h"
#include "platform/linux/SqliteRegistry.h"
#include "platform/linux/UserStore.h"
#include "settings/ModReg.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <linux/capability.h>
#include <sqlite3.h>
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
    QTest::newRow("zero length") << QStringLiteral("empty");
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
        original = kind == QLatin1String("garbage") ? QByteArray("\x01\x02not a database\xff", 17)
                                                    : QByteArray();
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
    if (kind == QLatin1String("garbage") || kind == QLatin1String("empty")) {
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
    // what the other's next read returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.sqlite3"));
    SqliteRegistry::OpenResult r{};
    auto a = SqliteRegistry::open(path, &r);
    auto b = SqliteRegistry::open(path, &r);
    IconvCodePage cp;
    ModReg regA(*a, cp);
    ModReg regB(*b, cp);
    regA.RegCreateKeyPath(HKLM, kKey);
    for (const char* v : {"1", "0", "中文"}) {
        regB.RegWriteString(HKLM, kKey, QStringLiteral("IsPromt"), QString::fromUtf8(v));
        QCOMPARE(regA.RegReadString(HKLM, kKey, QStringLiteral("IsPromt")), QString::fromUtf8(v));
    }
}

QTEST_GUILESS_MAIN(TestSqliteStore)
#include "tst_sqlitestore.moc"
