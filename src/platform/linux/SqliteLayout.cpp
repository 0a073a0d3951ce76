/*
 * Creates the settings file's tables and stamp, and rewrites files of layout 1 into layout 2.
 * stampNew makes a fresh file in one transaction. migrate reads every layout-1 key with its whole
 * path and sorts the keys so parents come first. It inserts each key as its parent's id plus its
 * own name under the same id, swaps the new table in, re-stamps and commits, rolling everything
 * back on the first failure.
 */
#include "platform/linux/SqliteLayout.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <sqlite3.h>

namespace SqliteLayout {
namespace {

// parent is 0 for a key at the top of its hive. Names compare case-folded,
// like the Windows registry's.
const char* const kSchema = R"sql(
CREATE TABLE keys(
    id     INTEGER PRIMARY KEY,
    hive   INTEGER NOT NULL,
    parent INTEGER NOT NULL,
    name   TEXT NOT NULL,
    fold   TEXT NOT NULL,
    UNIQUE(hive, parent, fold));
CREATE TABLE IF NOT EXISTS vals(
    key_id INTEGER NOT NULL REFERENCES keys(id),
    name   TEXT NOT NULL,
    fold   TEXT NOT NULL,
    type   INTEGER NOT NULL,
    data   BLOB NOT NULL,
    PRIMARY KEY(key_id, fold)) WITHOUT ROWID;
)sql";

// Yields one script of two statements, each ended by a semicolon, so it can be appended between
// other statements in a single exec.
QByteArray stampSql()
{
    return QByteArray("PRAGMA application_id=") + QByteArray::number(kApplicationId) +
           QByteArray(";PRAGMA user_version=") + QByteArray::number(kLayoutVersion) + ';';
}

// One layout-1 key; segments is its path split at backslashes with empty pieces dropped, so a
// leading or doubled backslash adds no level.
struct OldKey {
    qint64 id;
    qint64 hive;
    QStringList segments;
};

} // namespace

// Runs every statement in sql in turn, stopping at the first failure; no row callback, and the
// error text is discarded, so only the result code is returned.
int exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Returns SQLITE_OK only when a row came back; with no row it returns SQLITE_DONE and leaves
// *value as it was.
int intQuery(sqlite3* db, const char* sql, int* value)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            *value = sqlite3_column_int(st, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

int stampNew(sqlite3* db)
{
    // A file of an earlier version cut short before its stamp may hold an
    // empty keys table of the old shape.
    const QByteArray sql = QByteArray("BEGIN IMMEDIATE; DROP TABLE IF EXISTS keys;") +
                           QByteArray(kSchema) + stampSql() + QByteArray("COMMIT;");
    // keys was dropped just before, so its plain CREATE cannot clash, while vals is created only
    // if absent.
    const int rc = exec(db, sql.constData());
    if (rc != SQLITE_OK)
        exec(db, "ROLLBACK");
    return rc;
}

int migrate(sqlite3* db)
{
    // IMMEDIATE takes the write lock before the read, so no other writer can change keys between
    // reading layout 1 and replacing it.
    int rc = exec(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK)
        return rc;
    QList<OldKey> keys;
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT id, hive, path FROM keys", -1, &st, nullptr);
    while (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        const auto* path = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        keys.append({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1),
                     QString::fromUtf8(path).split(QLatin1Char('\\'), Qt::SkipEmptyParts)});
    }
    sqlite3_finalize(st);
    // Parents first, so every parent has its id when its children come.
    std::stable_sort(keys.begin(), keys.end(), [](const OldKey& a, const OldKey& b) {
        // Sorts by depth only; for example "A\B" (2 names) lands after "A" (1 name), and keys of
        // equal depth keep the order the table gave.
        return a.segments.size() < b.segments.size();
    });

    if (rc == SQLITE_OK)
        rc = exec(db, "CREATE TABLE keys_layout2(id INTEGER PRIMARY KEY, hive INTEGER NOT NULL,"
                      " parent INTEGER NOT NULL, name TEXT NOT NULL, fold TEXT NOT NULL,"
                      " UNIQUE(hive, parent, fold));");
    sqlite3_stmt* insert = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db,
                                "INSERT INTO keys_layout2(id, hive, parent, name, fold) "
                                "VALUES(?1, ?2, ?3, ?4, ?5)",
                                -1, &insert, nullptr);
    // The hive prefix keeps equal paths in the two hives apart; for example hive 1 and
    // "Software\App" give "1:software\app".
    QHash<QString, qint64> ids; // "hive:folded path" → id
    for (const OldKey& key : keys) {
        // After the first failed insert the remaining keys are skipped, and the rollback below
        // undoes the ones already inserted.
        if (rc != SQLITE_OK || key.segments.isEmpty())
            continue;
        const QString hive = QString::number(key.hive) + QLatin1Char(':');
        const QString parentPath = key.segments.mid(0, key.segments.size() - 1).join(u'\\');
        const qint64 parent =
            key.segments.size() == 1 ? 0 : ids.value(hive + parentPath.toCaseFolded(), -1);
        if (parent < 0)
            continue; // layout 1 always kept every parent; a lone child cannot be reached
        const QByteArray name = key.segments.last().toUtf8();
        const QByteArray fold = key.segments.last().toCaseFolded().toUtf8();
        sqlite3_bind_int64(insert, 1, key.id);
        sqlite3_bind_int64(insert, 2, key.hive);
        sqlite3_bind_int64(insert, 3, parent);
        sqlite3_bind_text(insert, 4, name.constData(), static_cast<int>(name.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, fold.constData(), static_cast<int>(fold.size()),
                          SQLITE_TRANSIENT);
        rc = sqlite3_step(insert) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        // Makes the statement ready for the next key; all five parameters are bound again each
        // time.
        sqlite3_reset(insert);
        ids.insert(hive + key.segments.join(u'\\').toCaseFolded(), key.id);
    }
    sqlite3_finalize(insert);
    if (rc == SQLITE_OK)
        // The values refer to "keys" by name, which the new table takes over.
        rc = exec(db, "DROP TABLE keys; ALTER TABLE keys_layout2 RENAME TO keys;");
    if (rc == SQLITE_OK)
        rc = exec(db, stampSql().constData());
    if (rc == SQLITE_OK)
        rc = exec(db, "COMMIT");
    // Any failure leaves the file exactly as layout 1 had it.
    if (rc != SQLITE_OK)
        exec(db, "ROLLBACK");
    return rc;
}

} // namespace SqliteLayout
