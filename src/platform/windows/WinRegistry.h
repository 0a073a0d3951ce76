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

    // The registry has no transactions of its own here: a batch remembers
    // what each write replaced and each key it made, and a rollback puts
    // them back.
    long beginBatch() override;
    long commitBatch() override;
    void rollbackBatch() override;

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
    struct Undo {
        Hive hive;
        QString path;
        bool keyMade = false; // else: a value to put back
        QString name;
        bool existed = false;
        std::uint32_t type = 0;
        QByteArray raw;
    };
    long readRaw(Handle key, const QString& name, std::uint32_t* type, QByteArray* raw) const;
    long createPath(Hive hive, const QStringList& segments, Handle* key);
    void remember(Handle key, const QString& name);
    // What every change of a value checks first: an open key, a name
    // within the limit; in a batch the old value is remembered.
    long beginChange(Handle key, const QString& name);
    Handle track(void* hkey, Hive hive, const QString& path);

    const CodePage& m_codePage;
    QHash<Handle, OpenKey> m_open;
    bool m_inBatch = false;
    QList<Undo> m_undo;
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
