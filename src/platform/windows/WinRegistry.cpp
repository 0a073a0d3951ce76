#include "platform/windows/WinRegistry.h"

#include "platform/CodePage.h"
#include "platform/RegistryRules.h"

#include <algorithm>
#include <windows.h>

namespace {

// The program's own key. The settings address it below the machine's hive,
// but a program that is not elevated may not write there, so it is kept
// below the user's hive: every user has settings that save.
const wchar_t kProgramKey[] = L"Software\\LantoShut";
const QString kProgramPath = QStringLiteral("Software\\LantoShut");
// Set on the user's key while the machine's settings are copied into it; a
// copy that was cut off is made again at the next start.
const wchar_t kImportPending[] = L"ImportPending";

bool isProgramKey(const QString& path)
{
    return path.compare(kProgramPath, Qt::CaseInsensitive) == 0 ||
           (path.startsWith(kProgramPath, Qt::CaseInsensitive) &&
            path.at(kProgramPath.size()) == QLatin1Char('\\'));
}

// The registry key a hive and path of the store stand for.
HKEY hiveKey(Registry::Hive hive, const QString& path)
{
    if (hive == Registry::CurrentUser || isProgramKey(path))
        return HKEY_CURRENT_USER;
    return HKEY_LOCAL_MACHINE;
}

HKEY native(Registry::Handle key)
{
    return reinterpret_cast<HKEY>(key);
}

// The text's UTF-16 with its terminator, valid while the text lives.
LPCWSTR wide(const QString& text)
{
    return reinterpret_cast<LPCWSTR>(text.utf16());
}

// The key names of a path to open, or why it cannot be one.
long checkPath(Registry::Hive hive, const QString& path, QStringList* segments)
{
    if (hive != Registry::LocalMachine && hive != Registry::CurrentUser)
        return Registry::InvalidHandle;
    *segments = registryPathSegments(path);
    return registryPathLimit(*segments);
}

// Stored UTF-16 as the 936 bytes the store reads. A stray last byte of a
// value someone else wrote with an odd length is shown, not dropped.
QByteArray storeBytes(const CodePage& codePage, const QByteArray& utf16)
{
    QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()), utf16.size() / 2);
    if (utf16.size() % 2 != 0)
        text += QLatin1Char('?');
    return codePage.fromUnicode(text);
}

QByteArray registryBytes(const CodePage& codePage, const QByteArray& stored)
{
    const QString text = codePage.toUnicode(stored);
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

bool isText(std::uint32_t type)
{
    return type == Registry::Sz || type == Registry::ExpandSz || type == Registry::MultiSz;
}

long setRaw(HKEY key, const QString& name, std::uint32_t type, const QByteArray& raw)
{
    // For text types the system counts a terminator the caller "forgot"
    // when the character after the data is a zero; a value must keep
    // exactly its own characters, so what follows them here is not zero.
    QByteArray buffer = raw;
    if (isText(type))
        buffer.append("\xFF\xFF", 2);
    return RegSetValueExW(key, wide(name), 0, type,
                          reinterpret_cast<const BYTE*>(buffer.constData()),
                          static_cast<DWORD>(raw.size()));
}

// Every value and subkey of from into to. Each value keeps exactly its
// bytes, which the system's own tree copy does not promise for a text
// without its terminator.
LSTATUS copyTree(HKEY from, HKEY to)
{
    std::wstring name(Registry::MaxValueNameLength + 1, L'\0');
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        DWORD type = 0;
        DWORD size = 0;
        LSTATUS rc =
            RegEnumValueW(from, index, name.data(), &length, nullptr, &type, nullptr, &size);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS)
            return rc;
        QByteArray data(static_cast<qsizetype>(size), '\0');
        length = static_cast<DWORD>(name.size());
        rc = RegEnumValueW(from, index, name.data(), &length, nullptr, &type,
                           reinterpret_cast<BYTE*>(data.data()), &size);
        if (rc != ERROR_SUCCESS)
            return rc;
        data.resize(static_cast<qsizetype>(size));
        rc = setRaw(to, QString::fromWCharArray(name.data(), static_cast<qsizetype>(length)), type,
                    data);
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    wchar_t child[Registry::MaxKeyNameLength + 1];
    for (DWORD index = 0;; ++index) {
        DWORD length = Registry::MaxKeyNameLength + 1;
        LSTATUS rc = RegEnumKeyExW(from, index, child, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            return ERROR_SUCCESS;
        if (rc != ERROR_SUCCESS)
            return rc;
        HKEY source = nullptr;
        HKEY target = nullptr;
        rc = RegOpenKeyExW(from, child, 0, KEY_READ, &source);
        if (rc == ERROR_SUCCESS)
            rc = RegCreateKeyExW(to, child, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                 nullptr, &target, nullptr);
        if (rc == ERROR_SUCCESS)
            rc = copyTree(source, target);
        if (source)
            RegCloseKey(source);
        if (target)
            RegCloseKey(target);
        if (rc != ERROR_SUCCESS)
            return rc;
    }
}

} // namespace

WinRegistry::WinRegistry(const CodePage& codePage) : m_codePage(codePage) {}

WinRegistry::~WinRegistry()
{
    for (auto it = m_open.cbegin(); it != m_open.cend(); ++it)
        RegCloseKey(native(it.key()));
}

Registry::Handle WinRegistry::track(void* hkey, Hive hive, const QString& path)
{
    const auto handle = reinterpret_cast<Handle>(hkey);
    m_open.insert(handle, {hive, path});
    return handle;
}

long WinRegistry::openKey(Hive hive, const QString& path, Handle* key)
{
    *key = 0;
    QStringList segments;
    if (const long rc = checkPath(hive, path, &segments); rc != Success)
        return rc;
    const QString joined = segments.join(QLatin1Char('\\'));
    // As much access as this user has: reading needs no more, and a write
    // the user may not make fails with 5 on the write itself.
    HKEY opened = nullptr;
    const LSTATUS rc =
        RegOpenKeyExW(hiveKey(hive, joined), wide(joined), 0, MAXIMUM_ALLOWED, &opened);
    if (rc != ERROR_SUCCESS)
        return rc;
    *key = track(opened, hive, joined);
    return Success;
}

long WinRegistry::createKey(Hive hive, const QString& path, Handle* key)
{
    *key = 0;
    QStringList segments;
    if (const long rc = checkPath(hive, path, &segments); rc != Success)
        return rc;
    if (m_inBatch)
        return createPath(hive, segments, key);
    const QString joined = segments.join(QLatin1Char('\\'));
    HKEY created = nullptr;
    const LSTATUS rc =
        RegCreateKeyExW(hiveKey(hive, joined), wide(joined), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        MAXIMUM_ALLOWED, nullptr, &created, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    *key = track(created, hive, joined);
    return Success;
}

long WinRegistry::createPath(Hive hive, const QStringList& segments, Handle* key)
{
    // One level at a time, so that a rollback knows every key the batch made.
    HKEY parent = hiveKey(hive, segments.join(QLatin1Char('\\')));
    bool ownParent = false;
    QString path;
    for (const QString& segment : segments) {
        HKEY child = nullptr;
        DWORD disposition = 0;
        const LSTATUS rc =
            RegCreateKeyExW(parent, wide(segment), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            MAXIMUM_ALLOWED, nullptr, &child, &disposition);
        if (ownParent)
            RegCloseKey(parent);
        if (rc != ERROR_SUCCESS)
            return rc;
        path += (path.isEmpty() ? QString() : QStringLiteral("\\")) + segment;
        if (disposition == REG_CREATED_NEW_KEY)
            m_undo.append({hive, path, true, {}, false, 0, {}});
        parent = child;
        ownParent = true;
    }
    *key = track(parent, hive, path);
    return Success;
}

long WinRegistry::readRaw(Handle key, const QString& name, std::uint32_t* type,
                          QByteArray* raw) const
{
    // Another program may change the value between the size and the read;
    // a value that grew is read again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        DWORD storedType = 0;
        DWORD size = 0;
        LSTATUS rc =
            RegQueryValueExW(native(key), wide(name), nullptr, &storedType, nullptr, &size);
        if (rc != ERROR_SUCCESS)
            return rc;
        raw->resize(static_cast<qsizetype>(size) + 2);
        DWORD got = size;
        rc = RegQueryValueExW(native(key), wide(name), nullptr, &storedType,
                              reinterpret_cast<BYTE*>(raw->data()), &got);
        if (rc == ERROR_MORE_DATA)
            continue;
        if (rc != ERROR_SUCCESS)
            return rc;
        raw->resize(static_cast<qsizetype>(got));
        *type = storedType;
        return Success;
    }
    return MoreData;
}

long WinRegistry::queryValue(Handle key, const QString& name, std::uint32_t* type, char* data,
                             std::uint32_t* size)
{
    if (!m_open.contains(key))
        return InvalidHandle;
    if (!size && data)
        return InvalidParameter;
    if (name.size() > MaxValueNameLength)
        return NameTooLong;
    std::uint32_t storedType = 0;
    QByteArray raw;
    if (const long rc = readRaw(key, name, &storedType, &raw); rc != Success)
        return rc;
    return answerQuery(storedType == Sz ? storeBytes(m_codePage, raw) : raw, storedType, type, data,
                       size);
}

void WinRegistry::remember(Handle key, const QString& name)
{
    const OpenKey& where = m_open.value(key);
    Undo undo{where.hive, where.path, false, name, false, 0, {}};
    undo.existed = readRaw(key, name, &undo.type, &undo.raw) == Success;
    m_undo.append(undo);
}

long WinRegistry::beginChange(Handle key, const QString& name)
{
    if (!m_open.contains(key))
        return InvalidHandle;
    if (name.size() > MaxValueNameLength)
        return NameTooLong;
    if (m_inBatch)
        remember(key, name);
    return Success;
}

long WinRegistry::setValue(Handle key, const QString& name, std::uint32_t type,
                           const QByteArray& data)
{
    if (const long rc = beginChange(key, name); rc != Success)
        return rc;
    return setRaw(native(key), name, type, type == Sz ? registryBytes(m_codePage, data) : data);
}

long WinRegistry::deleteValue(Handle key, const QString& name)
{
    if (const long rc = beginChange(key, name); rc != Success)
        return rc;
    return RegDeleteValueW(native(key), wide(name));
}

long WinRegistry::closeKey(Handle key)
{
    if (!m_open.remove(key))
        return InvalidHandle;
    return RegCloseKey(native(key));
}

long WinRegistry::beginBatch()
{
    if (m_inBatch)
        return Busy;
    m_inBatch = true;
    m_undo.clear();
    return Success;
}

long WinRegistry::commitBatch()
{
    if (!m_inBatch)
        return InvalidParameter;
    m_inBatch = false;
    m_undo.clear();
    return Success;
}

void WinRegistry::rollbackBatch()
{
    m_inBatch = false;
    // Newest first: each value gets what it held before the batch, and the
    // keys the batch made go again, children before their parents.
    for (auto it = m_undo.crbegin(); it != m_undo.crend(); ++it) {
        if (it->keyMade) {
            RegDeleteKeyW(hiveKey(it->hive, it->path), wide(it->path));
            continue;
        }
        HKEY key = nullptr;
        if (RegOpenKeyExW(hiveKey(it->hive, it->path), wide(it->path), 0, KEY_SET_VALUE, &key) !=
            ERROR_SUCCESS)
            continue;
        if (it->existed)
            setRaw(key, it->name, it->type, it->raw);
        else
            RegDeleteValueW(key, wide(it->name));
        RegCloseKey(key);
    }
    m_undo.clear();
}

long WinRegistry::subKeys(Handle key, QStringList* names)
{
    names->clear();
    if (!m_open.contains(key))
        return InvalidHandle;
    wchar_t name[MaxKeyNameLength + 1];
    for (DWORD index = 0;; ++index) {
        DWORD length = MaxKeyNameLength + 1;
        const LSTATUS rc =
            RegEnumKeyExW(native(key), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            return Success;
        if (rc != ERROR_SUCCESS)
            return rc;
        names->append(QString::fromWCharArray(name, static_cast<qsizetype>(length)));
    }
}

long WinRegistry::values(Handle key, QList<ValueInfo>* values)
{
    values->clear();
    if (!m_open.contains(key))
        return InvalidHandle;
    QStringList names;
    std::wstring name(MaxValueNameLength + 1, L'\0');
    for (DWORD index = 0;; ++index) {
        DWORD length = MaxValueNameLength + 1;
        const LSTATUS rc = RegEnumValueW(native(key), index, name.data(), &length, nullptr, nullptr,
                                         nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS)
            return rc;
        names.append(QString::fromWCharArray(name.data(), static_cast<qsizetype>(length)));
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.toCaseFolded() < b.toCaseFolded();
    });
    for (const QString& valueName : names) {
        ValueInfo info{valueName, 0, {}};
        QByteArray raw;
        const long rc = readRaw(key, valueName, &info.type, &raw);
        if (rc == FileNotFound)
            continue; // removed since the listing
        if (rc != Success)
            return rc;
        info.data = info.type == Sz ? storeBytes(m_codePage, raw) : raw;
        values->append(info);
    }
    return Success;
}

void adoptMachineSettings()
{
    HKEY user = nullptr;
    LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, kProgramKey, 0, KEY_READ, &user);
    if (rc == ERROR_SUCCESS) {
        const bool cutOff = RegQueryValueExW(user, kImportPending, nullptr, nullptr, nullptr,
                                             nullptr) == ERROR_SUCCESS;
        RegCloseKey(user);
        if (!cutOff)
            return;
        RegDeleteTreeW(HKEY_CURRENT_USER, kProgramKey);
    } else if (rc != ERROR_FILE_NOT_FOUND) {
        return;
    }
    // Read only: the machine's key stays as it is for whoever else uses it.
    HKEY machine = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProgramKey, 0, KEY_READ, &machine) != ERROR_SUCCESS)
        return; // a first start: the defaults are written as usual
    HKEY made = nullptr;
    DWORD disposition = 0;
    rc = RegCreateKeyExW(HKEY_CURRENT_USER, kProgramKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                         KEY_ALL_ACCESS, nullptr, &made, &disposition);
    if (rc == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY) {
        const BYTE pending[] = {'1', 0, 0, 0};
        rc = RegSetValueExW(made, kImportPending, 0, REG_SZ, pending, sizeof pending);
        if (rc == ERROR_SUCCESS)
            rc = copyTree(machine, made);
        if (rc == ERROR_SUCCESS)
            rc = RegDeleteValueW(made, kImportPending);
    }
    if (made)
        RegCloseKey(made);
    RegCloseKey(machine);
    // Half a copy is worse than none: the next start tries again.
    if (rc != ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY)
        RegDeleteTreeW(HKEY_CURRENT_USER, kProgramKey);
}

WindowsStore openWindowsStore(const CodePage& codePage)
{
    adoptMachineSettings();
    WindowsStore store;
    store.registry = std::make_unique<WinRegistry>(codePage);
    // Whether this user may write the program's key, asked without making
    // or changing any: the key itself, or before the first run the nearest
    // key it will be made in.
    HKEY key = nullptr;
    LSTATUS rc =
        RegOpenKeyExW(HKEY_CURRENT_USER, kProgramKey, 0, KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &key);
    if (rc == ERROR_FILE_NOT_FOUND)
        rc = RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_CREATE_SUB_KEY, &key);
    if (rc == ERROR_FILE_NOT_FOUND)
        rc = RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_CREATE_SUB_KEY, &key);
    if (rc == ERROR_SUCCESS) {
        RegCloseKey(key);
        return store;
    }
    store.notice = StoreState::Notice::ReadOnly;
    store.cause = rc == ERROR_ACCESS_DENIED ? StoreCause::NoPermission : StoreCause::IoError;
    store.detail = windowsErrorText(rc);
    return store;
}

QString windowsErrorText(long code)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    QString result = length > 0 ? QString::fromWCharArray(text, length).trimmed()
                                : QStringLiteral("system error %1").arg(code);
    LocalFree(text);
    return result;
}
