#pragma once

#include "platform/Registry.h"
#include "platform/RegistryRules.h"
#include "platform/linux/SqliteStoreFile.h"

#include <QHash>
#include <QPair>

#include <memory>
#include <optional>
#include <sys/types.h>

struct sqlite3;
struct sqlite3_stmt;

// The registry of a Linux desktop: one SQLite file per user. Keys and value
// names compare case-insensitively like the Windows registry, every write is
// its own durable transaction (a rollback journal that is gone again after
// each write, synchronous=FULL) and no lock outlives a read group, so the app and lantoshut-reg can
// share the file and a killed process loses nothing it had been told was written. Making, opening
// and recovering the file is SqliteStoreFile's part.
//
// What read groups read is kept from one group to the next for as long as
// no other connection has committed anything, and is dropped on every write
// of our own. Each group opens a read transaction and compares the store's
// data version; only SQLite touches its journal.
//
// The file at the store's path is looked at before every read group, every
// key opened and every write. A store replaced there (a backup put back, a
// sync tool, a rename over it) is opened afresh, and handles of the file
// before it are refused from then on. While the path holds no store, reads
// give the last state of the file we had and writes fail with IoFailed:
// nothing is written where nobody will ever read it.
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
    // False while the store's path holds another file than the one in use
    // (none at all, or one that could not be opened yet).
    bool followsPath() const;
    QString path() const { return m_path; }

    long openKey(Hive hive, const QString& path, Handle* key) override;
    long createKey(Hive hive, const QString& path, Handle* key) override;
    long queryValue(Handle key, const QString& name, std::uint32_t* type, char* data,
                    std::uint32_t* size) override;
    long setValue(Handle key, const QString& name, std::uint32_t type,
                  const QByteArray& data) override;
    long deleteValue(Handle key, const QString& name) override;
    long closeKey(Handle key) override;

    long beginBatch() override;
    long commitBatch() override;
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
    struct StoredValue {
        bool found = false;
        std::uint32_t type = 0;
        QByteArray data;
    };
    SqliteRegistry(sqlite3* db, const QString& path, bool readOnly);
    bool prepareAll();
    void finalizeAll();
    long keyId(Hive hive, const QStringList& segments, qint64* id);
    long resolve(Handle key, qint64* id) const;
    // As resolve, and the reason when the store may not be written now.
    long resolveForWrite(Handle key, qint64* id) const;
    long errorCode(int sqliteResult) const;
    long insertPath(Hive hive, const QStringList& segments);
    Handle newHandle(qint64 id);
    // Opens the group's read transaction and learns whether what the cache
    // holds is still the store's state; drops it when not.
    void startReadTransaction();
    // The stored value (or its absence) of a key; within a read group
    // through the cache.
    long readValue(qint64 id, const QString& name, const StoredValue** value);

    // Which file the path names, next to the one this connection reads.
    struct FileId {
        dev_t dev = 0;
        ino_t ino = 0;
        qint64 size = 0;
        qint64 mtimeNs = 0;
        bool sameFile(const FileId& o) const { return dev == o.dev && ino == o.ino; }
        bool sameState(const FileId& o) const
        {
            return sameFile(o) && size == o.size && mtimeNs == o.mtimeNs;
        }
    };
    enum class PathState { Ours, Replaced, Gone };
    PathState pathState(FileId* now = nullptr) const;
    bool statPath(FileId* id) const;
    // Records which file the connection has open, right after an open.
    void recordFile();
    // At a check between calls: opens a store that replaced ours.
    void followPath();
    void reopen(const FileId& candidate);
    // Success when a write may go to the store now.
    long writable() const;
    // After a write: Success when the store it went to is still the
    // store at the path.
    long stillOurs(long result) const;
    // Empties the log once nobody reads from it, so that a file put in the
    // store's place never meets our pages in the log beside it. Left to the
    // next read group (the period checker's next tick) or the close after
    // our writes, so a save of many values pays for it once.
    void settleLog();

    sqlite3* m_db = nullptr;
    QString m_path;
    bool m_readOnly = false;
    bool m_inBatch = false;
    int m_readDepth = 0;
    bool m_readTransaction = false;
    // What the store was opened with, for opening a replaced one the same
    // way; never to make a store where there is none.
    SqliteStoreFile::Options m_options;
    // The file in use; none for a store made in memory from nothing.
    std::optional<FileId> m_file;
    // A file found in the store's place that could not be opened; tried
    // again once it changes.
    std::optional<FileId> m_refused;
    QByteArray m_localPath;
    // The store is still in the earlier write-ahead mode, and our writes
    // left pages in its log.
    bool m_writeAhead = false;
    bool m_logDirty = false;
    // Handles carry the generation of the file they were opened in.
    quint32 m_generation = 0;
    Handle m_nextHandle = 1;
    struct OpenKey {
        qint64 id;
        quint32 generation;
    };
    QHash<Handle, OpenKey> m_handles;
    // Key ids (0 for a missing key) and values read in read groups, by the
    // path and the name as they were asked for. They outlive the group only
    // when it knew the store's data version (-1: it did not).
    struct ReadCache {
        static constexpr qsizetype MaxEntries = 1024;
        qint64 version = -1;
        QHash<QString, qint64> keys[2]; // HKLM, HKCU
        QHash<QPair<qint64, QString>, StoredValue> values;
        void clear();
        // Starts over when full, keeping the version.
        void makeRoom();
    } m_cache;
    // The value read outside a read group.
    StoredValue m_value;

    std::unique_ptr<Statement> m_findKey;
    std::unique_ptr<Statement> m_insertKey;
    std::unique_ptr<Statement> m_childKey;
    std::unique_ptr<Statement> m_queryValue;
    std::unique_ptr<Statement> m_setValue;
    std::unique_ptr<Statement> m_deleteValue;
    std::unique_ptr<Statement> m_begin;
    std::unique_ptr<Statement> m_commit;
    std::unique_ptr<Statement> m_dataVersion;
};
