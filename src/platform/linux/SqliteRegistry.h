#pragma once

#include "platform/Registry.h"
#include "platform/RegistryRules.h"
#include "platform/linux/SqliteStoreFile.h"

#include <QHash>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// The registry of a Linux desktop: one SQLite file per user. Keys and value
// names compare case-insensitively like the Windows registry, every write is
// its own durable transaction (WAL, synchronous=FULL) and nothing outlives a
// read group, so the app and lantoshut-reg can share the file and a killed
// process loses nothing it had been told was written. Making, opening and
// recovering the file is SqliteStoreFile's part.
class SqliteRegistry final : public Registry {
public:
    using OpenResult = SqliteStoreFile::Result;
    using Cause = SqliteStoreFile::Cause;
    using Options = SqliteStoreFile::Options;

    ~SqliteRegistry() override;

    // Opens the store at path, making it (and its folder) when there is
    // none yet. Returns nullptr with NotADatabase, CannotCreate or
    // Unreadable; *reason then says why.
    static std::unique_ptr<SqliteRegistry> open(const QString& path, OpenResult* result,
                                                QString* reason = nullptr);
    // The same with options; *status tells the result, its cause and the
    // system's words (status->db is always null: the registry owns it).
    static std::unique_ptr<SqliteRegistry> open(const QString& path, const Options& options,
                                                SqliteStoreFile::Opened* status);
    // An empty store that refuses every write: what the app runs on when no
    // store file can be used at all.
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
    void beginReads() override;
    void endReads() override;

    // Every key with its spelling as created, HKLM before HKCU, parents
    // before children and siblings in name order; for export.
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
    long keyId(Hive hive, const QStringList& segments, qint64* id);
    long resolve(Handle key, qint64* id) const;
    // As resolve, and 5 when the store may not be written.
    long resolveForWrite(Handle key, qint64* id) const;
    long errorCode(int sqliteResult) const;
    long insertPath(Hive hive, const QStringList& segments);
    Handle newHandle(qint64 id);

    sqlite3* m_db = nullptr;
    QString m_path;
    bool m_readOnly = false;
    bool m_inBatch = false;
    int m_readDepth = 0;
    bool m_readTransaction = false;
    Handle m_nextHandle = 1;
    QHash<Handle, qint64> m_handles;
    // Key ids looked up within the current read group.
    QHash<QString, qint64> m_groupKeys;
    // The last value read, kept within a read group only.
    struct LastValue {
        qint64 id = 0;
        QString fold;
        bool found = false;
        std::uint32_t type = 0;
        QByteArray data;
    } m_lastValue;

    std::unique_ptr<Statement> m_findKey;
    std::unique_ptr<Statement> m_insertKey;
    std::unique_ptr<Statement> m_childKey;
    std::unique_ptr<Statement> m_queryValue;
    std::unique_ptr<Statement> m_setValue;
    std::unique_ptr<Statement> m_deleteValue;
};
