#include "platform/linux/SqliteStoreFile.h"

#include "platform/linux/SqliteLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace SqliteStoreFile {
namespace {

using SqliteLayout::exec;
using SqliteLayout::intQuery;

// quick_check reads every page: a file that is damaged past its header is
// caught here, at start-up, rather than at some later read.
int quickCheck(sqlite3* db, bool* ok)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            *ok = text && std::strcmp(text, "ok") == 0;
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

bool damagedResult(int rc)
{
    return (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB;
}

QString sqliteWords(sqlite3* db, int rc)
{
    return QString::fromUtf8(db && sqlite3_errcode(db) == rc ? sqlite3_errmsg(db)
                                                             : sqlite3_errstr(rc));
}

qint64 fileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

// No file, or a file of 0 bytes with no log beside it: a store that a
// process began and never finished. Nothing is lost by making it afresh.
bool notYetMade(const QString& path)
{
    return fileSize(path) <= 0 && fileSize(path + QStringLiteral("-wal")) <= 0;
}

QByteArray localName(const QString& path)
{
    return QFile::encodeName(path);
}

Cause causeFromErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return Cause::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return Cause::NoPermission;
    case ENOMEM:
        return Cause::NoMemory;
    default:
        return Cause::IoError;
    }
}

// Temporary files of creators that were killed before they finished.
void removeLeftovers(const QString& folder, const QString& prefix)
{
    const QStringList names = QDir(folder).entryList({prefix + QStringLiteral("*")},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        // .registry.sqlite3.new-PID-N, with -wal and -shm beside it.
        const QString pid = name.mid(prefix.size()).section(QLatin1Char('-'), 0, 0);
        bool ok = false;
        const int owner = pid.toInt(&ok);
        if (ok && owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH)
            QFile::remove(folder + QLatin1Char('/') + name);
    }
}

// Makes the store whole in a temporary file beside it and then puts it in
// place in one step, so no process ever opens a store that is half made.
// Creators take turns through a lock on the folder; a store that another
// process finished first is kept.
bool createStore(const QString& path, Cause* cause, QString* detail)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        *cause = causeFromErrno(errno);
        *detail = QStringLiteral("cannot create the folder %1: %2")
                      .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const QString prefix = QLatin1Char('.') + info.fileName() + QStringLiteral(".new-");
    removeLeftovers(folder, prefix);
    static int counter = 0;
    const QString temp = folder + QLatin1Char('/') + prefix + QString::number(::getpid()) +
                         QLatin1Char('-') + QString::number(++counter);

    auto failed = [&](Cause why, const QString& what) {
        *cause = why;
        *detail = what;
        for (const auto* suffix : {u"", u"-wal", u"-shm"})
            QFile::remove(temp + suffix);
        return false;
    };
    auto systemFailure = [&](int error) {
        return failed(causeFromErrno(error), QString::fromLocal8Bit(std::strerror(error)));
    };

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(localName(temp).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX |
                                 SQLITE_OPEN_EXCLUSIVE,
                             nullptr);
    if (rc == SQLITE_OK)
        rc = exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
    if (rc == SQLITE_OK)
        rc = SqliteLayout::stampNew(db);
    const int error = db ? sqlite3_system_errno(db) : 0;
    const QString words = sqliteWords(db, rc);
    // Closing the last connection writes the log into the file, syncs it
    // and removes the log.
    if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK)
        rc = SQLITE_IOERR;
    if (rc != SQLITE_OK)
        return failed(causeOf(rc, error), words);
    const int fd = ::open(localName(temp).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int e = errno;
        if (fd >= 0)
            ::close(fd);
        return systemFailure(e);
    }
    ::close(fd);

    const int dir = ::open(localName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return systemFailure(errno);
    ::flock(dir, LOCK_EX);
    int placed = 0;
    if (fileSize(path) < 0) {
        // link() never replaces: when another creator came first, its store
        // stays and ours is dropped.
        placed = ::link(localName(temp).constData(), localName(path).constData());
        if (placed != 0 && errno == EEXIST)
            placed = 0;
    } else if (notYetMade(path)) {
        // Only creators that hold the lock replace a 0-byte file, and no
        // process opens one, so nothing is lost here.
        for (const auto* suffix : {u"-wal", u"-shm"})
            QFile::remove(path + suffix);
        placed = ::rename(localName(temp).constData(), localName(path).constData());
    }
    const int placeError = errno;
    QFile::remove(temp);
    if (placed == 0)
        ::fsync(dir);
    ::flock(dir, LOCK_UN);
    ::close(dir);
    if (placed != 0)
        return systemFailure(placeError);
    return true;
}

sqlite3* memoryCopyOf(sqlite3* source)
{
    sqlite3* memory = nullptr;
    if (sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(memory);
        return nullptr;
    }
    sqlite3_backup* backup = sqlite3_backup_init(memory, "main", source, "main");
    const int rc = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        sqlite3_close(memory);
        return nullptr;
    }
    return memory;
}

// The store as last committed, in memory: for a store that may be read but
// not written here (no room for the shared-memory file, a folder we may
// not write), and for reading a store of the earlier layout without
// touching it. The file and its log are copied to a private folder so that
// SQLite reads the log too; when even that fails the file alone is read as
// it stands.
sqlite3* snapshot(const QString& path, int* rc)
{
    sqlite3* db = nullptr;
    QTemporaryDir copy(QDir::tempPath() + QStringLiteral("/lantoshut-store-XXXXXX"));
    const QString copied = copy.filePath(QStringLiteral("store"));
    const QString wal = path + QStringLiteral("-wal");
    const bool haveCopy = copy.isValid() && QFile::copy(path, copied) &&
                          (fileSize(wal) <= 0 || QFile::copy(wal, copied + QStringLiteral("-wal")));
    if (haveCopy) {
        QFile::setPermissions(copied, QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(copied + QStringLiteral("-wal"),
                              QFile::ReadOwner | QFile::WriteOwner);
        *rc = sqlite3_open_v2(localName(copied).constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    } else {
        const QByteArray uri =
            QByteArray("file:") + QUrl::toPercentEncoding(path, "/") + QByteArray("?immutable=1");
        *rc =
            sqlite3_open_v2(uri.constData(), &db,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    }
    bool healthy = false;
    if (*rc == SQLITE_OK)
        *rc = quickCheck(db, &healthy);
    if (*rc == SQLITE_OK && !healthy)
        *rc = SQLITE_CORRUPT;
    sqlite3* memory = *rc == SQLITE_OK ? memoryCopyOf(db) : nullptr;
    if (*rc == SQLITE_OK && !memory)
        *rc = SQLITE_NOMEM;
    sqlite3_close(db);
    return memory;
}

Opened failure(Result result, Cause cause, const QString& detail)
{
    Opened opened;
    opened.result = result;
    opened.cause = cause;
    opened.detail = detail;
    return opened;
}

Opened empty(Result result)
{
    Opened opened;
    opened.db = openEmpty();
    opened.result = result;
    return opened;
}

// The stamp says whose file this is and which layout it has. Brings an
// earlier layout up to date when the file may be written; otherwise the
// caller reads it through a copy.
enum class Stamp { Current, Earlier, Unstamped, NotOurs, Newer, Failed };

Stamp readStamp(sqlite3* db, int* rc)
{
    int appId = 0;
    int version = 0;
    int tables = 0;
    int ours = 0;
    *rc = intQuery(db, "PRAGMA application_id", &appId);
    if (*rc == SQLITE_OK)
        *rc = intQuery(db, "PRAGMA user_version", &version);
    if (*rc == SQLITE_OK)
        *rc = intQuery(db, "SELECT count(*) FROM sqlite_master WHERE type='table'", &tables);
    if (*rc == SQLITE_OK)
        *rc = intQuery(db,
                       "SELECT count(*) FROM sqlite_master WHERE type='table' "
                       "AND name IN ('keys','vals')",
                       &ours);
    if (*rc != SQLITE_OK)
        return Stamp::Failed;
    if (appId == SqliteLayout::kApplicationId) {
        if (version == SqliteLayout::kLayoutVersion)
            return Stamp::Current;
        if (version == SqliteLayout::kEarlierLayoutVersion)
            return Stamp::Earlier;
        return version > SqliteLayout::kLayoutVersion ? Stamp::Newer : Stamp::NotOurs;
    }
    // An unstamped file holding nothing (or just our two tables, from a
    // start of an earlier version cut short before the stamp) is ours to
    // set up; anything else belongs to another program.
    if (appId == 0 && version == 0 && (tables == 0 || (tables == 2 && ours == 2)))
        return Stamp::Unstamped;
    return Stamp::NotOurs;
}

} // namespace

Cause causeOf(int rc, int systemErrno)
{
    switch (rc & 0xFF) {
    case SQLITE_FULL:
        return Cause::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Cause::Busy;
    case SQLITE_NOMEM:
        return Cause::NoMemory;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return systemErrno == ENOSPC ? Cause::DiskFull : Cause::NoPermission;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Cause::Damaged;
    default:
        return causeFromErrno(systemErrno);
    }
}

QString describe(Cause cause)
{
    switch (cause) {
    case Cause::None:
        return {};
    case Cause::DiskFull:
        return QStringLiteral("the disk is full");
    case Cause::NoPermission:
        return QStringLiteral("permission denied");
    case Cause::Busy:
        return QStringLiteral("the store is busy (another program is writing to it); try again");
    case Cause::NoMemory:
        return QStringLiteral("out of memory");
    case Cause::IoError:
        return QStringLiteral("input/output error");
    case Cause::Damaged:
        return QStringLiteral("the file is damaged or is not a database");
    case Cause::NotOurs:
        return QStringLiteral("the file is another program's database");
    case Cause::NotAFile:
        return QStringLiteral("it is not a file");
    case Cause::NewerLayout:
        return QStringLiteral("the file was written by a later version of LantoShut");
    }
    return {};
}

sqlite3* openEmpty()
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK ||
        SqliteLayout::stampNew(db) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

bool exists(const QString& path)
{
    return !notYetMade(path);
}

Opened open(const QString& path, const Options& options)
{
    struct stat st {};
    if (::stat(localName(path).constData(), &st) != 0 && errno != ENOENT)
        return failure(Result::Unreadable, causeFromErrno(errno),
                       QString::fromLocal8Bit(std::strerror(errno)));
    if (fileSize(path) >= 0 && !QFileInfo(path).isFile())
        return failure(Result::NotADatabase, Cause::NotAFile, describe(Cause::NotAFile));
    if (notYetMade(path)) {
        if (!options.mayWrite || !options.mayCreate)
            return empty(Result::NotMade);
        Cause cause = Cause::None;
        QString detail;
        if (!createStore(path, &cause, &detail))
            return failure(Result::CannotCreate, cause, detail);
    }

    sqlite3* db = nullptr;
    const int flags =
        (options.mayWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(localName(path).constData(), &db, flags, nullptr);
    bool healthy = false;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, options.busyTimeoutMs);
        rc = quickCheck(db, &healthy);
    }
    if (rc == SQLITE_OK && !healthy)
        rc = SQLITE_CORRUPT;
    if (damagedResult(rc)) {
        const QString words = sqliteWords(db, rc);
        sqlite3_close(db);
        return failure(Result::NotADatabase, Cause::Damaged, words);
    }

    Opened opened;
    opened.result = Result::Ok;
    if (rc == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1) {
        opened.result = Result::ReadOnly;
        opened.cause = options.mayWrite ? Cause::NoPermission : Cause::None;
    }
    Stamp stamp = rc == SQLITE_OK ? readStamp(db, &rc) : Stamp::Failed;
    if (stamp == Stamp::NotOurs || stamp == Stamp::Newer) {
        sqlite3_close(db);
        return stamp == Stamp::NotOurs
                   ? failure(Result::NotADatabase, Cause::NotOurs, describe(Cause::NotOurs))
                   : failure(Result::Unreadable, Cause::NewerLayout, describe(Cause::NewerLayout));
    }
    const bool writable = options.mayWrite && opened.result == Result::Ok;
    if (rc == SQLITE_OK && writable) {
        exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
        if (stamp == Stamp::Unstamped)
            rc = SqliteLayout::stampNew(db);
        else if (stamp == Stamp::Earlier)
            rc = SqliteLayout::migrate(db);
        if (rc == SQLITE_OK)
            stamp = Stamp::Current;
    } else if (rc == SQLITE_OK && stamp == Stamp::Unstamped) {
        // Nothing in it yet, and we may not set it up: an empty store.
        sqlite3_close(db);
        return empty(options.mayWrite ? Result::ReadOnly : Result::NotMade);
    }
    if (rc == SQLITE_OK && stamp == Stamp::Current) {
        if (writable)
            exec(db, "PRAGMA foreign_keys=ON");
        opened.db = db;
        return opened;
    }

    // The store is fine but cannot be used in place: no room, no right to
    // write, busy, or of the earlier layout for a reader. Read what was
    // last committed from a private copy; the file stays as it is.
    if (rc != SQLITE_OK)
        opened.cause = causeOf(rc, db ? sqlite3_system_errno(db) : 0);
    if (opened.cause == Cause::IoError) {
        // SQLite does not always pass on ENOSPC (sizing its shared-memory
        // file, for one); a folder with no room left tells.
        struct statvfs fs {};
        if (::statvfs(localName(QFileInfo(path).absolutePath()).constData(), &fs) == 0 &&
            static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize) < 64 * 1024)
            opened.cause = Cause::DiskFull;
    }
    opened.detail = rc != SQLITE_OK ? sqliteWords(db, rc) : QString();
    sqlite3_close(db);
    int copyRc = SQLITE_OK;
    sqlite3* memory = snapshot(path, &copyRc);
    if (memory && readStamp(memory, &copyRc) == Stamp::Earlier)
        copyRc = SqliteLayout::migrate(memory);
    if (!memory || copyRc != SQLITE_OK) {
        sqlite3_close(memory);
        if (opened.cause == Cause::None)
            opened.cause = causeOf(copyRc, 0);
        opened.result = Result::Unreadable;
        return opened;
    }
    opened.db = memory;
    opened.result = Result::ReadOnly;
    return opened;
}

} // namespace SqliteStoreFile
