#pragma once

#include "platform/Registry.h"

#include <QHash>
#include <QMap>
#include <QStringList>

// An in-memory registry with the Win32 rules the store relies on. It records
// every call by name ("open Software\LantoShut\Main", "query Style", …) and
// can be told to refuse writes with 5, like a hive the user may not write.
class MemoryRegistry final : public Registry {
public:
    long openKey(Hive hive, const QString& path, Handle* key) override;
    long createKey(Hive hive, const QString& path, Handle* key) override;
    long queryValue(Handle key, const QString& name, std::uint32_t* type, char* data,
                    std::uint32_t* size) override;
    long setValue(Handle key, const QString& name, std::uint32_t type,
                  const QByteArray& data) override;
    long deleteValue(Handle key, const QString& name) override;
    long closeKey(Handle key) override;

    // A batch keeps a copy of everything as it was at its start and puts
    // it back on a rollback, as a transaction of the real store would.
    long beginBatch() override;
    long commitBatch() override;
    void rollbackBatch() override;
    bool inBatch() const { return m_inBatch; }
    int batchesBegun() const { return m_batchesBegun; }

    // Refuses every write with code (5: not writable, 170: busy, …).
    void setRefuseWrites(bool refuse, long code = AccessDenied)
    {
        m_refuseWrites = refuse;
        m_refuseCode = code;
        if (!refuse)
            m_writesLeft = -1;
    }

    // Lets the next count writes (values set or deleted) through, then
    // refuses every later one with code, as a disk that fills up midway.
    void refuseWritesAfter(int count, long code = DiskFull)
    {
        m_writesLeft = count;
        m_refuseCode = code;
    }
    // A test table's column: a negative count refuses everything, the
    // beginning of a batch included; otherwise as refuseWritesAfter.
    void refuseWritesFrom(int count, long code)
    {
        if (count < 0)
            setRefuseWrites(true, code);
        else
            refuseWritesAfter(count, code);
    }
    // The next commit fails with code and nothing of the batch stays.
    void failNextCommit(long code = IoFailed) { m_commitFailure = code; }

    // Test access, bypassing the call log.
    bool hasKey(Hive hive, const QString& path) const;
    QByteArray rawValue(Hive hive, const QString& path, const QString& name) const;
    bool hasValue(Hive hive, const QString& path, const QString& name) const;
    void putRaw(Hive hive, const QString& path, const QString& name, const QByteArray& data,
                std::uint32_t type = Sz);

    QStringList calls;
    int openHandles() const { return static_cast<int>(m_handles.size()); }

private:
    struct Value {
        std::uint32_t type = Sz;
        QByteArray data;
    };
    static QString keyOf(Hive hive, const QString& path);

    QMap<QString, QHash<QString, Value>> m_keys; // folded key → folded name → value
    QHash<Handle, QString> m_handles;
    Handle m_next = 1;
    bool refusing();

    bool m_refuseWrites = false;
    long m_refuseCode = AccessDenied;
    int m_writesLeft = -1; // -1: no limit
    long m_commitFailure = Success;
    bool m_inBatch = false;
    int m_batchesBegun = 0;
    QMap<QString, QHash<QString, Value>> m_snapshot;
};
