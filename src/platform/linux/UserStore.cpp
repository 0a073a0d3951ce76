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
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo::exists(candidate + u"-wal") ||
                    QFileInfo::exists(candidate + u"-shm");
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
    for (const auto* suffix : {u"-wal", u"-shm"}) {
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
    SqliteRegistry::OpenResult result{};
    store.registry = SqliteRegistry::open(path, &result);
    switch (result) {
    case SqliteRegistry::OpenResult::Ok:
        return store;
    case SqliteRegistry::OpenResult::ReadOnly:
        store.notice = UserStore::Notice::ReadOnly;
        return store;
    case SqliteRegistry::OpenResult::NotADatabase:
        if (moveAside(path, &store.movedTo)) {
            store.registry = SqliteRegistry::open(path, &result);
            if (store.registry && result == SqliteRegistry::OpenResult::Ok) {
                store.notice = UserStore::Notice::Recovered;
                return store;
            }
        }
        break;
    case SqliteRegistry::OpenResult::CannotCreate:
        break;
    }
    store.registry = SqliteRegistry::openEmptyReadOnly();
    store.notice = UserStore::Notice::Unavailable;
    return store;
}
