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
#include <unistd.h>

namespace SqliteStoreFile::detail {
namespace {

// Makes every missing folder on the way with rights for the user alone; a
// folder that is there already keeps the rights it has.
bool makePrivateFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder && !makePrivateFolder(parent))
        return false;
    return ::mkdir(localName(folder).constData(), S_IRWXU) == 0 || errno == EEXIST;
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

} // namespace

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

// Makes the store whole in a temporary file beside it and then puts it in
// place in one step, so no process ever opens a store that is half made.
// Creators take turns through a lock on the folder; a store that another
// process finished first is kept.
bool createStore(const QString& path, Cause* cause, QString* detail)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // Reminder texts, program paths and times are the user's own: a folder
    // and a file made here are the user's alone.
    if (!makePrivateFolder(folder)) {
        *cause = causeFromErrno(errno);
        *detail = QStringLiteral("无法创建文件夹 %1: %2")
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
        for (const auto* suffix : {u"", u"-journal", u"-wal", u"-shm"})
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
        rc = SqliteLayout::exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
    if (rc == SQLITE_OK)
        rc = SqliteLayout::stampNew(db);
    const int error = db ? sqlite3_system_errno(db) : 0;
    const QString words = sqliteWords(db, rc);
    if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK)
        rc = SQLITE_IOERR;
    if (rc != SQLITE_OK)
        return failed(causeOf(rc, error), words);
    const int fd = ::open(localName(temp).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || ::fsync(fd) != 0) {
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
        for (const auto* suffix : {u"-journal", u"-wal", u"-shm"})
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

} // namespace SqliteStoreFile::detail
