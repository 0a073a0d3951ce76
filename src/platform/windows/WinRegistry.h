#pragma once

#include "platform/Registry.h"
#include "platform/StoreState.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>

class CodePage;

// The Windows registry itself, through the UTF-16 functions of advapi32.
// The store hands texts over in code page 936; they are kept as REG_SZ in
// UTF-16, so a value reads the same whatever the system's own code page is,
// and come back as the same 936 bytes. Sizes and result codes are those of
// the store's other back ends: a size is counted in 936 bytes, a REG_SZ is
// stored with exactly the characters of its bytes (no terminator added or
// taken away), and every other type passes through unchanged.
class WinRegistry final : public Registry {
public:
    explicit WinRegistry(const CodePage& codePage);
    ~WinRegistry() override;
    WinRegistry(const WinRegistry&) = delete;
    WinRegistry& operator=(const WinRegistry&) = delete;

    long openKey(Hive hive, const QString& path, Handle* key) override;
    long createKey(Hive hive, const QString& path, Handle* key) override;
    long queryValue(Handle key, const QString& name, std::uint32_t* type, char* data,
                    std::uint32_t* size) override;
    long setValue(Handle key, const QString& name, std::uint32_t type,
                  const QByteArray& data) override;
    long deleteValue(Handle key, const QString& name) override;
    long closeKey(Handle key) override;

    // The registry has no transactions of its own here. Before each change
    // a batch makes (a value set or deleted, a key made) it writes what
    // undoes it to a journal of its own, a key below "Software\LantoShut
    // Batch" of the user's hive: beside the program's key, so outside what
    // the app watches and what the tool exports. A write whose journal
    // entry cannot be written fails with that entry's error. The batch is
    // committed the moment its journal is deleted; a rollback undoes the
    // entries newest first. A batch whose process was killed is undone the
    // same way from its journal by the next process that opens the store
    // or begins a batch; a value changed since by anyone else stays.
    long beginBatch() override;
    long commitBatch() override;
    void rollbackBatch() override;

    // Undoes the batches of processes that ended in the middle of one and
    // removes their journals; a running process's batch is left alone.
    // Called where the store is opened, and by every batch as it begins.
    static void recoverCutOffBatches();

    // The names of the key's subkeys as stored, in no particular order.
    long subKeys(Handle key, QStringList* names);
    struct ValueInfo {
        QString name;
        std::uint32_t type;
        QByteArray data; // as queryValue gives it: REG_SZ in code page 936
    };
    // Every value of the key, in the order of their case-folded names.
    long values(Handle key, QList<ValueInfo>* values);

private:
    struct OpenKey {
        Hive hive;
        QString path;
    };
    // A value as the registry holds it, or its absence.
    struct Stored {
        bool present = false;
        std::uint32_t type = 0;
        QByteArray raw;
    };
    // One change of a batch: a key it made, or a value with what it held
    // before and what the batch puts there.
    struct Undo {
        Hive hive;
        QString path;
        bool keyMade = false;
        QString name;
        Stored before;
        Stored after;
    };
    static long readRaw(Handle key, const QString& name, std::uint32_t* type, QByteArray* raw);
    long createPath(Hive hive, const QStringList& segments, Handle* key);
    // What every change of a value checks first: an open key, a name
    // within the limit; in a batch the old value is written ahead.
    long beginChange(Handle key, const QString& name, const Stored& after);
    Handle track(void* hkey, Hive hive, const QString& path);
    // Writes the step to this batch's journal (made with the first step),
    // then keeps it for a rollback.
    long writeAhead(const Undo& step);
    void closeJournal(bool remove);
    static QByteArray encodeStep(const Undo& step);
    static bool decodeStep(const QByteArray& bytes, Undo* step);
    // Puts back what the step changed, unless someone has changed it since.
    // false when that could not be done and is worth trying again.
    static bool undo(const Undo& step);
    static void recoverJournal(const QString& name);

    const CodePage& m_codePage;
    QHash<Handle, OpenKey> m_open;
    bool m_inBatch = false;
    QList<Undo> m_undo;
    void* m_journal = nullptr; // this batch's journal key, once it has one
    QString m_journalName;
};

// The program's key HKEY_LOCAL_MACHINE\Software\LantoShut is kept for each
// user as HKEY_CURRENT_USER\Software\LantoShut: the store still names it
// by the machine's hive (and so do .reg files and lantoshut-reg), the
// registry holds it where an ordinary user may write.
//
// Before the user has such a key, what an earlier build kept below the
// machine's hive (when it ran elevated) is copied to it once, read only;
// with neither, the first start writes the defaults as usual.
void adoptMachineSettings();

// The settings as the app opens them: the registry (the machine's settings
// adopted first), and whether this user may change the program's key.
struct WindowsStore : StoreState {
    std::unique_ptr<WinRegistry> registry;
};
WindowsStore openWindowsStore(const CodePage& codePage);

// The text the system has for a Win32 result code, for logs and the tool.
QString windowsErrorText(long code);
