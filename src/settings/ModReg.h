#pragma once

#include "platform/Registry.h"

#include <QString>

class CodePage;

// The one door to the settings store. Every call opens its key, does its one
// thing and closes the key again; nothing is cached, so a value saved by a
// dialog is what the next read anywhere sees. Texts are stored in code page
// 936 with a declared length of twice their character count, the layout
// that stored settings of every earlier version have.
class ModReg {
public:
    // Result of an operation called with an empty key path.
    static constexpr long EmptyKeyPath = -1002;

    ModReg(Registry& registry, const CodePage& codePage);

    // The result of the last registry call made by the last operation.
    long RegLastError() const { return m_lastError; }
    Registry& registry() const { return m_registry; }
    // The result of the last RegWriteString's own write (or of opening its
    // key), which RegLastError does not keep: why a value was not stored.
    long RegLastWriteError() const { return m_lastWriteError; }

    // Opens the key, creating what is missing along the path. The key is
    // closed again at once; true when it exists afterwards.
    bool RegCreateKeyPath(Registry::Hive hive, const QString& keyPath);
    // Stores text as REG_SZ. A key that does not exist is not created and
    // the write is dropped; true when the value was stored.
    bool RegWriteString(Registry::Hive hive, const QString& keyPath, const QString& valueName,
                        const QString& text);
    // "" when the key or the value is missing or cannot be read.
    QString RegReadString(Registry::Hive hive, const QString& keyPath, const QString& valueName);
    // Creates the key path when missing, then removes the value.
    void RegDeleteValueName(Registry::Hive hive, const QString& keyPath, const QString& valueName);

    // Writes made while a batch is open land together or not at all: a save
    // of several values never leaves half of them behind, whatever stops it
    // (a kill, a full disk, another process holding the store). Where the
    // store has no transactions of its own (the Windows registry), what a
    // killed batch had written is undone by the next process that opens the
    // store or begins a batch; until then it can be read. Batches opened
    // inside an open batch join it; the outermost one commits. A key made or
    // a value deleted within the batch belongs to it as well.
    class WriteBatch {
    public:
        explicit WriteBatch(ModReg& reg);
        // Rolls back whatever was not committed.
        ~WriteBatch();
        WriteBatch(const WriteBatch&) = delete;
        WriteBatch& operator=(const WriteBatch&) = delete;
        // true when every write of the batch landed and, for the outermost
        // batch, the store committed them. Otherwise nothing of the batch is
        // stored and RegLastWriteError says why.
        [[nodiscard]] bool commit();

    private:
        ModReg& m_reg;
        bool m_done = false;
    };

    // The section keys and the defaults a first start writes.
    void InitDefaultSettings();
    void MarkFirstRunDone();
    // Any non-empty text means the settings exist.
    QString GetFirstRunMark();
    void SetBrowserHomePage(const QString& address);

    // The bytes RegWriteString stores for text.
    QByteArray encode(const QString& text) const { return encode(m_codePage, text); }
    static QByteArray encode(const CodePage& codePage, const QString& text);
    // The text RegReadString makes of S stored bytes.
    QString decode(const QByteArray& stored) const;

private:
    bool startOperation(const QString& keyPath);
    QString fromReadBuffer(const QByteArray& buffer, qsizetype storedSize) const;

    Registry& m_registry;
    const CodePage& m_codePage;
    long m_lastError = 0;
    long m_lastWriteError = 0;
    // Open write batches, and the first failure within them (0: none).
    int m_batchDepth = 0;
    long m_batchError = 0;
    // The store began our batch: only then is there one of ours to end. A
    // batch the store refused (it holds one of an import) is not ours to
    // roll back.
    bool m_batchBegun = false;
    // A failure within an open batch spoils all of it.
    void noteBatchFailure(long code);
    bool batchFailed();
    void endBatch(bool keep);
};
