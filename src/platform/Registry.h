#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The registry as the settings store sees it: keys under two hives, string
// values addressed by key path and value name, and Win32 result codes. The
// Windows back end is advapi32 itself; on Linux a SQLite file plays its part.
class Registry {
public:
    using Handle = std::uintptr_t;

    // The platform's hive handles; their values are what Windows uses.
    enum Hive : std::uint32_t {
        CurrentUser = 0x80000001u,
        LocalMachine = 0x80000002u,
    };

    // Value types that the store can meet.
    enum Type : std::uint32_t {
        None = 0,
        Sz = 1,
        ExpandSz = 2,
        Binary = 3,
        Dword = 4,
        MultiSz = 7
    };

    // Win32 result codes.
    static constexpr long Success = 0;
    static constexpr long FileNotFound = 2;
    static constexpr long AccessDenied = 5;
    static constexpr long InvalidHandle = 6;
    static constexpr long DiskFull = 112;
    static constexpr long InvalidParameter = 87;
    static constexpr long BadPathname = 161;
    static constexpr long Busy = 170;
    // A key name over 255 or a value name over 16,383 characters.
    static constexpr long NameTooLong = 206;
    static constexpr long MoreData = 234;
    static constexpr long BadDb = 1009;
    // A key path of more than 512 levels.
    static constexpr long KeyTooDeep = 1010;
    static constexpr long IoFailed = 1016;

    // The limits of the Windows registry, kept on every platform so that
    // settings move between them unchanged.
    static constexpr int MaxKeyNameLength = 255;
    static constexpr int MaxKeyDepth = 512;
    static constexpr int MaxValueNameLength = 16383;

    virtual ~Registry() = default;

    // Opens an existing key; 2 when it is missing. Never creates a key.
    virtual long openKey(Hive hive, const QString& path, Handle* key) = 0;
    // Opens a key, creating every missing key along the path.
    virtual long createKey(Hive hive, const QString& path, Handle* key) = 0;
    // Like RegQueryValueEx: *size is the capacity of data on the way in and
    // the stored size on the way out. data == nullptr asks for the size only
    // (result 0); a buffer that is too small gives 234 and the size needed.
    virtual long queryValue(Handle key, const QString& name, std::uint32_t* type, char* data,
                            std::uint32_t* size) = 0;
    // Creates or replaces the value with exactly these bytes and this type.
    virtual long setValue(Handle key, const QString& name, std::uint32_t type,
                          const QByteArray& data) = 0;
    // Removes the value; 2 when it is not there.
    virtual long deleteValue(Handle key, const QString& name) = 0;
    virtual long closeKey(Handle key) = 0;

    // Groups writes so that they all land or none does: every save of more
    // than one value, and imports. Both return a result code (0: the batch
    // began, or all of it landed). A back end without transactions applies
    // the writes one by one.
    virtual long beginBatch() { return Success; }
    virtual long commitBatch() { return Success; }
    virtual void rollbackBatch() {}

    // Groups reads so that they see one state of the store and pay for one
    // look-up of it (used by the period checker's tick). Writes do not
    // belong in a read group.
    virtual void beginReads() {}
    virtual void endReads() {}

    class ReadGroup {
    public:
        explicit ReadGroup(Registry& registry) : m_registry(registry) { registry.beginReads(); }
        ~ReadGroup() { m_registry.endReads(); }
        ReadGroup(const ReadGroup&) = delete;
        ReadGroup& operator=(const ReadGroup&) = delete;

    private:
        Registry& m_registry;
    };
};
