#pragma once

#include "platform/Registry.h"

#include <QHash>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// The registry of a Linux desktop: one SQLite file per user. Keys and value
// names compare case-insensitively like the Windows registry, every write is
// its own durable transaction (WAL, synchronous=FULL) and nothing is cached,
// so the app and lantoshut-reg can share the file and a killed process loses
// nothing it had been told was written.
class SqliteRegistry final : public Registry {
public:
    enum class OpenResult {
        Ok,           // readable and writable
        ReadOnly,     // readable; every write is refused with 5
        NotADatabase, // the file is there but is not a store we can read
        CannotCreate, // no file, and none can be made there
    };

    ~SqliteRegistry() override;

    // Opens the store at path, creating it (and its folder) when missing.
    // Returns nullptr with NotADatabase or CannotCreate; *reason then names
    // what SQLite said.
    static std::unique_ptr<SqliteRegistry> open(const QString& path, OpenResult* result,
                                                QString* reason = nullptr);
    // An empty store that refuses every write: what the app runs on when no
    // store file can be made at all.
    static std::unique_ptr<SqliteRegistry> openEmptyReadOnly();

    bool isReadOnly() const { return m_readOnly; }
    QString path() const { return m_path; }

    long openKey(Hive hive, const QString& path, Handle* key) override;
    long createKey(Hive hive, const QString& path, Handle* key) override;
    long queryValue(Handle key, const QString& name, std::uint32_t* type, char* data,
                    std::uint32_t* size) override;
    long setValue(Handle key, const QString& name, std::uint32_t type,
                  const QByteArray& data) override;
    long deleteValue(Handle key, const QString& name) override;
    long closeKey(Handle key) override;

    bool beginBatch() override;
    bool commitBatch() override;
    void rollbackBatch() override;

    // Every key of a hive with its spelling as created, parents before
    // children; for export.
    struct KeyInfo {
        Hive hive;
        QString path;
    };
    QList<KeyInfo> keys() const;
    struct ValueInfo {
        QString name;
        std::uint32_t type;
        QByteArray data;
    };
    QList<ValueInfo> values(Handle key) const;

private:
    class Statement;
    SqliteRegistry(sqlite3* db, const QString& path, bool readOnly);
    bool prepareAll();
    long keyId(Hive hive, const QString& path, qint64* id) const;
    long resolve(Handle key, qint64* id) const;
    // As resolve, and 5 when the store may not be written.
    long resolveForWrite(Handle key, qint64* id) const;
    long errorCode(int sqliteResult) const;
    Handle newHandle(qint64 id);

    sqlite3* m_db = nullptr;
    QString m_path;
    bool m_readOnly = false;
    bool m_inBatch = false;
    Handle m_nextHandle = 1;
    QHash<Handle, qint64> m_handles;

    std::unique_ptr<Statement> m_findKey;
    std::unique_ptr<Statement> m_insertKey;
    std::unique_ptr<Statement> m_queryValue;
    std::unique_ptr<Statement> m_setValue;
    std::unique_ptr<Statement> m_deleteValue;
};

// Splits a key path into its names; empty names (doubled or outer
// backslashes) are dropped. Returns an empty list for a path of nothing but
// backslashes.
QStringList registryPathSegments(const QString& path);
