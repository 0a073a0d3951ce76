#include "platform/windows/WinRegistry.h"

#include "platform/CodePage.h"
#include "platform/RegistryRules.h"

#include <QDataStream>

#include <algorithm>
#include <atomic>
#include <map>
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

// Batches write their undo ahead here, one key per batch, each step a
// REG_BINARY value numbered from 00000001. A sibling of the program's key,
// not inside it: the app watches that key for changes and the tool exports
// it, and neither is about a save in progress. Kept in the same user's hive
// as the program's key.
const wchar_t kJournalRoot[] = L"Software\\LantoShut Batch";
// One process at a time undoes cut-off batches, so that two starting
// together do not both put back the same values around a save of their own.
const wchar_t kRecoveryLock[] = L"Local\\LantoShut batch recovery";
constexpr quint8 kJournalFormat = 1;
// The system reuses process ids, but not with the same start time.
quint64 processStart(HANDLE process)
{
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    return (quint64(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

QString journalPath(const QString& name)
{
    return QString::fromWCharArray(kJournalRoot) + QLatin1Char('\\') + name;
}

// A journal is named after its process: id, start time, and the batch's
// number within the process (each store of the process has batches of
// its own).
QString newJournalName()
{
    static std::atomic<quint64> batches{0};
    static const quint64 started = processStart(GetCurrentProcess());
    return QStringLiteral("%1-%2-%3")
        .arg(GetCurrentProcessId())
        .arg(started, 16, 16, QLatin1Char('0'))
        .arg(++batches);
}

// Whether the process that wrote the journal of this name may still be
// writing it. Only a journal known to be left behind is undone: a name
// that is not one of ours, or a process that cannot be looked at, counts
// as running.
bool writerRuns(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return true;
    bool idOk = false;
    bool startOk = false;
    const DWORD id = parts[0].toULong(&idOk);
    const quint64 start = parts[1].toULongLong(&startOk, 16);
    if (!idOk || !startOk)
        return true;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id);
    if (!process)
        return GetLastError() != ERROR_INVALID_PARAMETER; // no process has the id
    const bool runs =
        WaitForSingleObject(process, 0) == WAIT_TIMEOUT && processStart(process) == start;
    CloseHandle(process);
    return runs;
}

// Goes only when no journal is left in it.
void removeEmptyJournalRoot()
{
    RegDeleteKeyW(HKEY_CURRENT_USER, kJournalRoot);
}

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
    if (m_inBatch)
        rollbackBatch();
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
    // One level at a time, so that the journal holds every key the batch
    // makes before it is made.
    HKEY parent = hiveKey(hive, segments.join(QLatin1Char('\\')));
    // The hive the keys are made in, which for the first levels of the
    // program's key their own path does not tell.
    const Hive held = parent == HKEY_CURRENT_USER ? CurrentUser : LocalMachine;
    bool ownParent = false;
    QString path;
    for (const QString& segment : segments) {
        path += (path.isEmpty() ? QString() : QStringLiteral("\\")) + segment;
        HKEY child = nullptr;
        LSTATUS rc = RegOpenKeyExW(parent, wide(segment), 0, MAXIMUM_ALLOWED, &child);
        if (rc == ERROR_FILE_NOT_FOUND) {
            rc = writeAhead({held, path, true, {}, {}, {}});
            if (rc == ERROR_SUCCESS)
                rc = RegCreateKeyExW(parent, wide(segment), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     MAXIMUM_ALLOWED, nullptr, &child, nullptr);
        }
        if (ownParent)
            RegCloseKey(parent);
        if (rc != ERROR_SUCCESS)
            return rc;
        parent = child;
        ownParent = true;
    }
    *key = track(parent, hive, path);
    return Success;
}

long WinRegistry::readRaw(Handle key, const QString& name, std::uint32_t* type, QByteArray* raw)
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

long WinRegistry::beginChange(Handle key, const QString& name, const Stored& after)
{
    if (!m_open.contains(key))
        return InvalidHandle;
    if (name.size() > MaxValueNameLength)
        return NameTooLong;
    if (!m_inBatch)
        return Success;
    const OpenKey& where = m_open.value(key);
    Undo step{where.hive, where.path, false, name, {}, after};
    const long rc = readRaw(key, name, &step.before.type, &step.before.raw);
    // What the value held must be known before it may be changed.
    if (rc != Success && rc != FileNotFound)
        return rc;
    step.before.present = rc == Success;
    return writeAhead(step);
}

long WinRegistry::setValue(Handle key, const QString& name, std::uint32_t type,
                           const QByteArray& data)
{
    const Stored after{true, type, type == Sz ? registryBytes(m_codePage, data) : data};
    if (const long rc = beginChange(key, name, after); rc != Success)
        return rc;
    return setRaw(native(key), name, type, after.raw);
}

long WinRegistry::deleteValue(Handle key, const QString& name)
{
    if (const long rc = beginChange(key, name, Stored{}); rc != Success)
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
    // A batch cut off since the store was opened would otherwise stay half
    // written around this one.
    recoverCutOffBatches();
    m_inBatch = true;
    m_undo.clear();
    return Success;
}

long WinRegistry::writeAhead(const Undo& step)
{
    if (!m_journal) {
        const QString name = newJournalName();
        HKEY journal = nullptr;
        LSTATUS rc = ERROR_KEY_DELETED;
        // Another process may remove the journals' key as it empties it,
        // between the levels this one makes.
        for (int attempt = 0; attempt < 3 && rc == ERROR_KEY_DELETED; ++attempt)
            rc =
                RegCreateKeyExW(HKEY_CURRENT_USER, wide(journalPath(name)), 0, nullptr,
                                REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &journal, nullptr);
        if (rc != ERROR_SUCCESS)
            return rc;
        m_journal = journal;
        m_journalName = name;
    }
    const QString entry = QStringLiteral("%1").arg(m_undo.size() + 1, 8, 10, QLatin1Char('0'));
    const QByteArray bytes = encodeStep(step);
    const LSTATUS rc = RegSetValueExW(static_cast<HKEY>(m_journal), wide(entry), 0, REG_BINARY,
                                      reinterpret_cast<const BYTE*>(bytes.constData()),
                                      static_cast<DWORD>(bytes.size()));
    if (rc != ERROR_SUCCESS)
        return rc;
    m_undo.append(step);
    return Success;
}

void WinRegistry::closeJournal(bool remove)
{
    if (!m_journal)
        return;
    RegCloseKey(static_cast<HKEY>(m_journal));
    m_journal = nullptr;
    if (remove &&
        RegDeleteKeyW(HKEY_CURRENT_USER, wide(journalPath(m_journalName))) == ERROR_SUCCESS)
        removeEmptyJournalRoot();
    m_journalName.clear();
}

long WinRegistry::commitBatch()
{
    if (!m_inBatch)
        return InvalidParameter;
    // Committed the moment the journal is gone: one deletion of a key
    // without subkeys, which a kill cannot leave half done.
    if (m_journal) {
        const LSTATUS rc = RegDeleteKeyW(HKEY_CURRENT_USER, wide(journalPath(m_journalName)));
        if (rc != ERROR_SUCCESS) {
            // Still written ahead, so still undone: nothing of it lands.
            rollbackBatch();
            return rc;
        }
        closeJournal(false);
        removeEmptyJournalRoot();
    }
    m_inBatch = false;
    m_undo.clear();
    return Success;
}

void WinRegistry::rollbackBatch()
{
    m_inBatch = false;
    // Newest first: each value gets what it held before the batch, and the
    // keys the batch made go again, children before their parents.
    bool whole = true;
    for (auto it = m_undo.crbegin(); it != m_undo.crend(); ++it)
        whole = undo(*it) && whole;
    // What could not be undone now stays in the journal, to be undone once
    // this process has ended.
    closeJournal(whole);
    m_undo.clear();
}

QByteArray WinRegistry::encodeStep(const Undo& step)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kJournalFormat << quint32(step.hive) << step.path << step.keyMade << step.name
        << step.before.present << quint32(step.before.type) << step.before.raw << step.after.present
        << quint32(step.after.type) << step.after.raw;
    return bytes;
}

bool WinRegistry::decodeStep(const QByteArray& bytes, Undo* step)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint8 format = 0;
    quint32 hive = 0;
    quint32 before = 0;
    quint32 after = 0;
    in >> format;
    if (format != kJournalFormat)
        return false;
    in >> hive >> step->path >> step->keyMade >> step->name >> step->before.present >> before >>
        step->before.raw >> step->after.present >> after >> step->after.raw;
    step->hive = Hive(hive);
    step->before.type = before;
    step->after.type = after;
    return in.status() == QDataStream::Ok && in.atEnd() &&
           (step->hive == CurrentUser || step->hive == LocalMachine);
}

bool WinRegistry::undo(const Undo& step)
{
    const HKEY hive = hiveKey(step.hive, step.path);
    HKEY key = nullptr;
    LSTATUS rc = RegOpenKeyExW(hive, wide(step.path), 0,
                               KEY_QUERY_VALUE | (step.keyMade ? 0 : KEY_SET_VALUE), &key);
    if (rc == ERROR_FILE_NOT_FOUND)
        return true; // gone already, and with it what the step changed
    if (rc != ERROR_SUCCESS)
        return false;
    if (step.keyMade) {
        // Only while it is as the batch made it: what others have put in
        // it since stays, and the key with it.
        DWORD subKeys = 0;
        DWORD values = 0;
        rc = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                              nullptr, nullptr, nullptr, nullptr);
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS)
            return false;
        return subKeys != 0 || values != 0 || RegDeleteKeyW(hive, wide(step.path)) == ERROR_SUCCESS;
    }
    // Only a value still as the batch left it goes back: a later save by
    // anyone else stays. This also makes undoing again after a cut-off
    // undo harmless.
    Stored now;
    rc = readRaw(reinterpret_cast<Handle>(key), step.name, &now.type, &now.raw);
    now.present = rc == ERROR_SUCCESS;
    bool done = rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    const bool asLeft =
        now.present == step.after.present &&
        (!now.present || (now.type == step.after.type && now.raw == step.after.raw));
    if (done && asLeft) {
        rc = step.before.present ? setRaw(key, step.name, step.before.type, step.before.raw)
                                 : RegDeleteValueW(key, wide(step.name));
        done = rc == ERROR_SUCCESS || (!step.before.present && rc == ERROR_FILE_NOT_FOUND);
    }
    RegCloseKey(key);
    return done;
}

void WinRegistry::recoverCutOffBatches()
{
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kJournalRoot, 0, KEY_READ, &root) != ERROR_SUCCESS)
        return; // no batch under way anywhere: the usual case
    QStringList names;
    wchar_t name[MaxKeyNameLength + 1];
    for (DWORD index = 0;; ++index) {
        DWORD length = MaxKeyNameLength + 1;
        if (RegEnumKeyExW(root, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names.append(QString::fromWCharArray(name, static_cast<qsizetype>(length)));
    }
    RegCloseKey(root);
    if (names.isEmpty()) {
        removeEmptyJournalRoot();
        return;
    }
    HANDLE lock = CreateMutexW(nullptr, FALSE, kRecoveryLock);
    if (!lock)
        return;
    // Abandoned: its holder was killed while undoing, which is safe to
    // undo again.
    const DWORD waited = WaitForSingleObject(lock, 10000);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        for (const QString& journal : std::as_const(names)) {
            if (!writerRuns(journal))
                recoverJournal(journal);
        }
        removeEmptyJournalRoot();
        ReleaseMutex(lock);
    }
    CloseHandle(lock);
}

void WinRegistry::recoverJournal(const QString& name)
{
    const QString path = journalPath(name);
    HKEY journal = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(path), 0, KEY_QUERY_VALUE, &journal) != ERROR_SUCCESS)
        return; // undone meanwhile by another process
    std::map<quint64, Undo> steps;
    bool readable = true;
    std::wstring entry(MaxValueNameLength + 1, L'\0');
    for (DWORD index = 0; readable; ++index) {
        DWORD length = static_cast<DWORD>(entry.size());
        DWORD type = 0;
        DWORD size = 0;
        LSTATUS rc =
            RegEnumValueW(journal, index, entry.data(), &length, nullptr, &type, nullptr, &size);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        QByteArray bytes(static_cast<qsizetype>(size), '\0');
        length = static_cast<DWORD>(entry.size());
        if (rc == ERROR_SUCCESS)
            rc = RegEnumValueW(journal, index, entry.data(), &length, nullptr, &type,
                               reinterpret_cast<BYTE*>(bytes.data()), &size);
        bool numbered = false;
        const quint64 number = QString::fromWCharArray(entry.data(), static_cast<qsizetype>(length))
                                   .toULongLong(&numbered);
        Undo step{};
        readable = rc == ERROR_SUCCESS && type == REG_BINARY && numbered &&
                   decodeStep(bytes.left(static_cast<qsizetype>(size)), &step);
        steps[number] = step;
    }
    RegCloseKey(journal);
    // A journal that does not read whole is not undone in part: it is
    // left for a later build, or for the user.
    if (!readable)
        return;
    bool whole = true;
    for (auto it = steps.crbegin(); it != steps.crend(); ++it)
        whole = undo(it->second) && whole;
    if (whole)
        RegDeleteKeyW(HKEY_CURRENT_USER, wide(path));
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
    WinRegistry::recoverCutOffBatches();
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
