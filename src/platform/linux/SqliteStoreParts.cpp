/*
 * Small helpers shared by opening and making the store. They run an SQLite health check, turn
 * SQLite and errno codes into a Cause, pick the wording for an error, and test file sizes to tell
 * a missing or unfinished store from a real one.
 */
#include "platform/linux/SqliteStoreParts.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sqlite3.h>

namespace SqliteStoreFile::detail {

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
    // Masking to the low byte makes extended codes, such as a corrupt virtual table, count as
    // well.
    return (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB;
}

QString sqliteWords(sqlite3* db, int rc)
{
    // The connection's message is used only while its last code is still rc. Otherwise, or when db
    // is null, the generic text for rc is used.
    return QString::fromUtf8(db && sqlite3_errcode(db) == rc ? sqlite3_errmsg(db)
                                                             : sqlite3_errstr(rc));
}

qint64 fileSize(const QString& path)
{
    const QFileInfo info(path);
    // A size of -1 marks a missing file, so it can be told apart from a 0-byte one.
    return info.exists() ? info.size() : -1;
}

bool notYetMade(const QString& path)
{
    // An empty or missing main file with a non-empty -wal still counts as made.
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
        // Any errno not listed here counts as an input/output error.
        return Cause::IoError;
    }
}

} // namespace SqliteStoreFile::detail
