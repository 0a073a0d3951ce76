// Listing every key and the values of a key, for export.

#include "platform/linux/SqliteRegistry.h"

#include <QHash>
#include <QMap>

#include <sqlite3.h>

// Reads every key row into a hash keyed by id, then rebuilds each key's full path by walking
// parent ids up to 0. Keys whose walk breaks off or runs too deep are dropped.
QList<SqliteRegistry::KeyInfo> SqliteRegistry::keys() const
{
    struct Row {
        Hive hive;
        qint64 parent;
        QString name;
    };
    // Keying by id turns each step of the parent walk into one hash lookup.
    QHash<qint64, Row> rows;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT id, hive, parent, name FROM keys", -1, &st, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
            rows.insert(sqlite3_column_int64(st, 0),
                        {static_cast<Hive>(sqlite3_column_int64(st, 1)),
                         sqlite3_column_int64(st, 2), QString::fromUtf8(name)});
        }
    }
    // This also runs when prepare failed. In that case st is still null and finalizing it does
    // nothing.
    sqlite3_finalize(st);

    // Sorted by hive, then by the folded names from the top down, which
    // puts every parent before its children.
    QMap<std::pair<int, QStringList>, QString> sorted;
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        QStringList names;
        QStringList folded;
        qint64 id = it.key();
        // The depth cap ends a walk caught in a parent cycle. Example: key 7 has parent 3, and key
        // 3 has parent 0. The walk prepends the name of 7, then the name of 3, then stops at id 0,
        // giving "name3\name7".
        for (int depth = 0; id != 0 && depth <= MaxKeyDepth; ++depth) {
            const auto row = rows.constFind(id);
            if (row == rows.constEnd())
                break;
            names.prepend(row->name);
            folded.prepend(row->name.toCaseFolded());
            id = row->parent;
        }
        // A missing parent or a hit depth cap leaves id nonzero.
        if (id != 0)
            continue; // not reachable from the top of its hive
        // LocalMachine keys get 0 and come first. Two paths that fold to the same names share one
        // map entry, so only one of them is listed.
        sorted.insert({it->hive == LocalMachine ? 0 : 1, folded}, names.join(QLatin1Char('\\')));
    }
    QList<KeyInfo> result;
    for (auto it = sorted.constBegin(); it != sorted.constEnd(); ++it)
        result.append({it.key().first == 0 ? LocalMachine : CurrentUser, it.value()});
    return result;
}

// Returns an empty list when the handle does not resolve. Values come out sorted by their fold
// column.
QList<SqliteRegistry::ValueInfo> SqliteRegistry::values(Handle key) const
{
    QList<ValueInfo> result;
    qint64 id = 0;
    if (resolve(key, &id) != Success)
        return result;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT name, type, data FROM vals WHERE key_id=?1 ORDER BY fold",
                           -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(st, 1, id);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const auto type = static_cast<std::uint32_t>(sqlite3_column_int64(st, 1));
            // A zero-length blob can come back as null, and QByteArray then holds nothing.
            const auto* blob = static_cast<const char*>(sqlite3_column_blob(st, 2));
            const int bytes = sqlite3_column_bytes(st, 2);
            result.append({QString::fromUtf8(name), type, QByteArray(blob, bytes)});
        }
    }
    sqlite3_finalize(st);
    return result;
}
