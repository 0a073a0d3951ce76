#include "platform/linux/UserStore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString defaultStorePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/lantoshut/registry.sqlite3");
}

namespace {

// registry.sqlite3.broken-20261212-230655, with -2, -3 … if taken.
QString freeAsideName(const QString& path)
{
    const QString base = path + QStringLiteral(".broken-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base;
    for (int n = 2;
         QFileInfo::exists(candidate) || QFileInfo::exists(candidate + u"-journal") ||
         QFileInfo::exists(candidate + u"-wal") || QFileInfo::exists(candidate + u"-shm");
         ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

bool moveAside(const QString& path, QString* movedTo)
{
    const QString aside = freeAsideName(path);
    if (!QFile::rename(path, aside))
        return false;
    // The journal files belong to the broken file; left behind, SQLite could
    // replay them into the new store.
    for (const auto* suffix : {u"-journal", u"-wal", u"-shm"}) {
        if (QFileInfo::exists(path + suffix))
            QFile::rename(path + suffix, aside + suffix);
    }
    *movedTo = aside;
    return true;
}

} // namespace

UserStore openUserStore(const QString& path)
{
    UserStore store;
    SqliteRegistry::Options options;
    options.busyTimeoutMs = kAppBusyTimeoutMs;
    SqliteStoreFile::Opened status;
    store.registry = SqliteRegistry::open(path, options, &status);
    store.cause = status.cause;
    store.detail = status.detail;
    switch (status.result) {
    case SqliteRegistry::OpenResult::Ok:
        return store;
    case SqliteRegistry::OpenResult::ReadOnly:
    case SqliteRegistry::OpenResult::NotMade:
        store.notice = UserStore::Notice::ReadOnly;
        return store;
    case SqliteRegistry::OpenResult::NotADatabase:
        // Damaged, or another program's: ours to set aside and begin afresh.
        if (moveAside(path, &store.movedTo)) {
            store.registry = SqliteRegistry::open(path, options, &status);
            if (store.registry && status.result == SqliteRegistry::OpenResult::Ok) {
                store.notice = UserStore::Notice::Recovered;
                return store;
            }
            store.cause = status.cause;
            store.detail = status.detail;
        }
        break;
    case SqliteRegistry::OpenResult::CannotCreate:
        store.noFile = true;
        break;
    case SqliteRegistry::OpenResult::Unreadable:
        break;
    }
    store.registry = SqliteRegistry::openEmptyReadOnly();
    store.notice = UserStore::Notice::Unavailable;
    return store;
}
