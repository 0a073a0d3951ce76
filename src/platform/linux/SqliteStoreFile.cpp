#include "platform/linux/SqliteStoreFile.h"

#include "platform/linux/SqliteLayout.h"
#include "platform/linux/SqliteStoreParts.h"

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

using namespace detail;

using SqliteLayout::exec;
using SqliteLayout::intQuery;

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

// Room for a journal of a save: a few pages of the file.
bool roomForJournal(const QByteArray& folder)
{
    struct statvfs fs {};
    return ::statvfs(folder.constData(), &fs) != 0 ||
           static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize) >= 64 * 1024;
}

} // namespace

bool useRollbackJournal(sqlite3* db)
{
    // A journal that is gone once each write is done: the file alone is
    // the store, so a backup put in its place is read as it is, and no log
    // of the file before it is ever read through or written back into it.
    // A store of an earlier version, still in write-ahead mode, changes
    // over as soon as no other connection is inside a transaction; until
    // then it stays as it is and is tried again later.
    exec(db, "PRAGMA journal_mode=DELETE");
    exec(db, "PRAGMA synchronous=FULL");
    return !inWriteAheadMode(db);
}

bool inWriteAheadMode(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        wal = mode && std::strcmp(mode, "wal") == 0;
    }
    sqlite3_finalize(st);
    return wal;
}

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
        return QStringLiteral("磁盘已满");
    case Cause::NoPermission:
        return QStringLiteral("没有权限");
    case Cause::Busy:
        return QStringLiteral("设置存储正忙(另一个程序正在写入),请再试一次");
    case Cause::NoMemory:
        return QStringLiteral("内存不足");
    case Cause::IoError:
        return QStringLiteral("读写出错");
    case Cause::Damaged:
        return QStringLiteral("文件已损坏或不是数据库");
    case Cause::NotOurs:
        return QStringLiteral("文件是其他程序的数据库");
    case Cause::NotAFile:
        return QStringLiteral("这不是一个文件");
    case Cause::NewerLayout:
        return QStringLiteral("文件由更新版本的岚拓关机助手写入");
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

    // Every write makes its journal beside the file: in a folder we may not
    // write, or on a disk with no room left for a journal, the store can
    // only be read, and the user is told so at the start rather than at
    // every save.
    const QByteArray folder = localName(QFileInfo(path).absolutePath());
    const bool folderWritable = ::faccessat(AT_FDCWD, folder.constData(), W_OK, AT_EACCESS) == 0;
    const bool diskFull = options.mayWrite && folderWritable && !roomForJournal(folder);
    sqlite3* db = nullptr;
    const int flags = (options.mayWrite && folderWritable && !diskFull ? SQLITE_OPEN_READWRITE
                                                                       : SQLITE_OPEN_READONLY) |
                      SQLITE_OPEN_NOMUTEX;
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
    if (rc == SQLITE_OK && (sqlite3_db_readonly(db, "main") == 1 || !folderWritable || diskFull)) {
        opened.result = Result::ReadOnly;
        opened.cause = !options.mayWrite ? Cause::None
                       : diskFull        ? Cause::DiskFull
                                         : Cause::NoPermission;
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
        useRollbackJournal(db);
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
    if (opened.cause == Cause::IoError && !roomForJournal(folder)) {
        // SQLite does not always pass on ENOSPC (sizing its shared-memory
        // file, for one); a folder with no room left tells.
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
