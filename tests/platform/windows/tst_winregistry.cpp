// The settings store on the real registry: the store's byte layout and
// result codes over UTF-16 REG_SZ values, what other programs' values read
// as, the registry's limits, and saves and imports that land whole or not at
// all, even when their process is killed in the middle.
// Everything happens below a key of the current user that each test
// removes again; both hives are redirected there where a test needs it.

#include "StoreEncodingCases.h"
#include "platform/windows/WinCodePage.h"
#include "platform/windows/WinRegistry.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "settings/RegFile.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <windows.h>

namespace {

// Aliases of the store's own hive values, for ModReg and WinRegistry calls; the native Win32 calls
// in this file use HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE instead.
constexpr auto HKCU = Registry::CurrentUser;
constexpr auto HKLM = Registry::LocalMachine;
// Each test works below this key plus its process id, for example Software\LantoShutTest\4321, so
// that runs of the test in separate processes never touch each other's keys.
const QString kTestRoot = QStringLiteral("Software\\LantoShutTest");
// Where a batch writes its undo ahead, one key per batch.
const wchar_t kJournals[] = L"Software\\LantoShut Batch";
// The exit code of the test's own process cut off in the middle of a save.
constexpr DWORD kCutOff = 9;

// The pointer points into the QString's own UTF-16 storage, so it is valid only while that string
// lives; a temporary passed in lasts until the end of the full expression, which is enough for a
// single API call.
LPCWSTR wide(const QString& text)
{
    return reinterpret_cast<LPCWSTR>(text.utf16());
}

// A value as the registry itself holds it, read past WinRegistry.
struct Native {
    // Starts as -1, not ERROR_SUCCESS (0), so a Native whose key could not even be opened never
    // reads as a success.
    long rc = -1;
    DWORD type = 0;
    QByteArray data;
};

// Asks for the size first and then reads into a buffer of exactly that size. The data are the
// value's raw bytes with whatever terminator the writer counted, untouched by WinRegistry's
// conversion. On a missing key or value, rc holds the error, type stays 0 and data stays empty.
Native readNative(HKEY hive, const QString& key, const QString& name)
{
    Native n;
    HKEY k = nullptr;
    n.rc = RegOpenKeyExW(hive, wide(key), 0, KEY_READ, &k);
    if (n.rc != ERROR_SUCCESS)
        return n;
    DWORD size = 0;
    n.rc = RegQueryValueExW(k, wide(name), nullptr, &n.type, nullptr, &size);
    // Resized before rc is checked: after a failed query the size is still 0, so the data come out
    // empty rather than stale.
    n.data.resize(size);
    if (n.rc == ERROR_SUCCESS)
        n.rc = RegQueryValueExW(k, wide(name), nullptr, &n.type,
                                reinterpret_cast<BYTE*>(n.data.data()), &size);
    RegCloseKey(k);
    return n;
}

// The text's UTF-16 bytes with no terminator: two bytes per unit, so "Yes" gives 6 bytes; callers
// append the terminator themselves when they want it counted.
QByteArray utf16(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Writes as another program would, with the count it chooses.
long writeNative(const QString& key, const QString& name, DWORD type, const QByteArray& data)
{
    HKEY k = nullptr;
    // Creates the key if needed below whatever HKEY_CURRENT_USER is for this process at the time,
    // and writes exactly data.size() bytes, so the caller alone decides whether a terminator is
    // part of the value.
    long rc = RegCreateKeyExW(HKEY_CURRENT_USER, wide(key), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &k, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = RegSetValueExW(k, wide(name), 0, type, reinterpret_cast<const BYTE*>(data.constData()),
                        static_cast<DWORD>(data.size()));
    RegCloseKey(k);
    return rc;
}

// Moves each hive, for this process, to a key below the real user's hive:
// the user's writable, the machine's opened read only, as an ordinary user
// meets it.
long moveHivesBelow(const QString& base)
{
    // Creates base\HKLM, closes it and opens it again with KEY_READ only, so the handle that
    // stands in for the machine's hive refuses writes. Both keys are made and opened while
    // HKEY_CURRENT_USER is still the real one; the overrides come last. Returns the first failing
    // code, with no override made if a key cannot be made.
    HKEY user = nullptr;
    HKEY machine = nullptr;
    const QString machinePath = base + QStringLiteral("\\HKLM");
    long rc = RegCreateKeyExW(HKEY_CURRENT_USER, wide(machinePath), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &machine, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    RegCloseKey(machine);
    rc = RegOpenKeyExW(HKEY_CURRENT_USER, wide(machinePath), 0, KEY_READ, &machine);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = RegCreateKeyExW(HKEY_CURRENT_USER, wide(base + QStringLiteral("\\HKCU")), 0, nullptr, 0,
                         KEY_ALL_ACCESS, nullptr, &user, nullptr);
    if (rc == ERROR_SUCCESS)
        rc = RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine);
    if (rc == ERROR_SUCCESS)
        rc = RegOverridePredefKey(HKEY_CURRENT_USER, user);
    RegCloseKey(machine);
    // The user's key stays null when its creation failed, so it is closed only when it was opened.
    if (user)
        RegCloseKey(user);
    return rc;
}

// Looks below HKEY_CURRENT_USER as it stands for this process, so after the hives are moved this
// asks the test's own user key; any failure to open, not only absence, counts as missing.
bool userKeyExists(const QString& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(path), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The batches' journals in the user's hive, by name; only those of one
// process when a process id is given (other tests may save meanwhile).
QStringList journals(DWORD process = 0)
{
    // Returns an empty list when the journals' key itself is missing.
    QStringList names;
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kJournals, 0, KEY_READ, &root) != ERROR_SUCCESS)
        return names;
    // Key names are at most 255 characters, so 256 leaves room for the terminating NUL.
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        // Reset on each pass, because RegEnumKeyExW writes the found name's length into it.
        DWORD length = 256;
        // Enumeration stops at the first failure, which includes running out of subkeys.
        if (RegEnumKeyExW(root, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        const QString found = QString::fromWCharArray(name, static_cast<qsizetype>(length));
        // The dash keeps process 12 from taking the journals of process 123: "123-..." does not
        // start with "12-".
        if (process == 0 || found.startsWith(QStringLiteral("%1-").arg(process)))
            names.append(found);
    }
    RegCloseKey(root);
    return names;
}

// The events by which the test holds the process below in the middle of
// its save, and lets it be killed.
QString holdEvent(DWORD test, const char* what)
{
    // The test's process id in the name keeps concurrent test runs from sharing events; for test
    // 4321 and "saved" the name is Local\LantoShutTest-4321-saved.
    return QStringLiteral("Local\\LantoShutTest-%1-%2").arg(test).arg(QLatin1String(what));
}

// The process a save is cut off in: the test's own program, started again
// with the hives moved as the test moved them. It saves several values in
// one batch, waits there until the test has looked, and is killed before
// the batch commits.
int cutOffSave(const QString& base, DWORD test)
{
    // Moves its hives below the same key the test moved its own to, so both processes see the same
    // settings and journals.
    if (moveHivesBelow(base) != ERROR_SUCCESS)
        return 1;
    WinCodePage codePage;
    WinRegistry registry(codePage);
    ModReg reg(registry, codePage);
    ModReg::WriteBatch batch(reg);
    // The && stops at the first failed step, so a failure leaves the later writes unmade and the
    // function returns 2.
    const bool written =
        reg.RegWriteString(HKLM, Key::Shut, QStringLiteral("Style"), QStringLiteral("2")) &&
        reg.RegWriteString(HKLM, Key::Promt, QStringLiteral("Prompt"), QStringLiteral("新")) &&
        reg.RegCreateKeyPath(HKLM, Key::Root + QStringLiteral("\\Cut\\Deeper")) &&
        reg.RegWriteString(HKLM, Key::Root + QStringLiteral("\\Cut\\Deeper"),
                           QStringLiteral("Added"), QStringLiteral("1"));
    // The delete reports nothing itself; its result is read from RegLastError below.
    reg.RegDeleteValueName(HKLM, Key::Main, QStringLiteral("Gone"));
    if (!written || reg.RegLastError() != 0)
        return 2;
    // The events already exist, made by the test before it started this process; each distinct
    // early return (1, 2, 4) tells the test which step failed, since the test expects only
    // kCutOff.
    HANDLE saved = OpenEventW(EVENT_MODIFY_STATE, FALSE, wide(holdEvent(test, "saved")));
    HANDLE kill = OpenEventW(SYNCHRONIZE, FALSE, wide(holdEvent(test, "kill")));
    if (!saved || !kill || !SetEvent(saved) || WaitForSingleObject(kill, 30000) != WAIT_OBJECT_0)
        return 4;
    // Ends the process with the batch still alive, so neither its commit nor the undo its
    // destruction would run takes place, and its journal stays behind; return 3 is reached only if
    // the termination did not take.
    TerminateProcess(GetCurrentProcess(), kCutOff);
    return 3;
}

} // namespace

// Each test gets fresh WinRegistry and ModReg objects over its own key, made in init and dropped
// in cleanup; tests that move the hives have cleanup put them back.
class TestWinRegistry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Creates the Main key up front so that key() names a key that exists in every test.
    void init();
    void cleanup();

    void textsAreUtf16AndReadBackAsStored_data();
    void textsAreUtf16AndReadBackAsStored();
    void readsForeignBytes_data();
    void readsForeignBytes();
    void valuesOfOtherProgramsReadAsTheirText();
    void queryValueSizesAndCodes();
    void longValuesAndOtherTypesPassThrough();
    void missingKeysValuesAndHandles();
    void registryLimits_data();
    void registryLimits();
    void modRegRulesOverTheRegistry();
    void firstRunDefaultsInTheUserHive();
    void machineSettingsAdoptedOnce_data();
    void machineSettingsAdoptedOnce();
    void failedImportChangesNothing();
    void givenUpFirstSaveLeavesNothing();
    void killedSaveIsUndone_data();
    void killedSaveIsUndone();
    void runningSaveIsLeftAlone();
    void saveFailsWhenItCannotWriteAhead();
    void listsKeysAndValues();
    void storeOpensWritable();

private:
    // The default gives, for example, Software\LantoShutTest\4321\Main.
    QString key(const QString& below = QStringLiteral("Main")) const
    {
        return m_root + QLatin1Char('\\') + below;
    }
    // The bytes as the store presents them through the shared encoding cases; for a missing value
    // the helper gives the marker text "<no value>", as one test compares.
    QByteArray raw(const QString& path, const QString& name)
    {
        return StoreEncoding::storedBytes(*m_registry, HKCU, path, name);
    }
    bool hasKey(Registry::Hive hive, const QString& path)
    {
        return StoreEncoding::hasKey(*m_registry, hive, path);
    }

    QString m_root;
    WinCodePage m_codePage;
    // Held by pointer so that init can build new objects for each test and cleanup can destroy
    // them in a set order.
    std::unique_ptr<WinRegistry> m_registry;
    std::unique_ptr<ModReg> m_reg;
    void moveHives();
    DWORD runCutOffSave(const std::function<void()>& whileSaving);
    void writeMachine(const QString& path, const QString& name, const QString& text);
    // Tells cleanup that the predefined keys were overridden and must be restored before anything
    // else is deleted.
    bool m_hivesMoved = false;
};

void TestWinRegistry::init()
{
    m_root = kTestRoot + QStringLiteral("\\%1").arg(QCoreApplication::applicationPid());
    m_registry = std::make_unique<WinRegistry>(m_codePage);
    m_reg = std::make_unique<ModReg>(*m_registry, m_codePage);
    QVERIFY(m_reg->RegCreateKeyPath(HKCU, key()));
}

void TestWinRegistry::cleanup()
{
    // The ModReg is built over the WinRegistry, so it goes first.
    m_reg.reset();
    m_registry.reset();
    // Restores the real hives before deleting: with HKEY_CURRENT_USER still moved to m_root\HKCU,
    // the path m_root would be looked up in the wrong place.
    if (m_hivesMoved) {
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    }
    m_hivesMoved = false;
    // A failure here fails the test, so a test that leaves something it cannot remove is reported.
    QCOMPARE(RegDeleteTreeW(HKEY_CURRENT_USER, wide(m_root)), ERROR_SUCCESS);
    // Gone with the last test process that used it.
    RegDeleteKeyW(HKEY_CURRENT_USER, wide(kTestRoot));
}

void TestWinRegistry::textsAreUtf16AndReadBackAsStored_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");
    for (const StoreEncoding::Written& row : StoreEncoding::writtenRows())
        QTest::newRow(row.name) << row.text << row.stored;
}

void TestWinRegistry::textsAreUtf16AndReadBackAsStored()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    // Each row is written through ModReg and then checked three ways: the store's bytes, the text
    // read back, and the registry's own REG_SZ data.
    QVERIFY(m_reg->RegWriteString(HKCU, key(), QStringLiteral("V"), text));
    QCOMPARE(m_reg->RegLastError(), 0);
    QCOMPARE(raw(key(), QStringLiteral("V")).toHex(' '), stored.toHex(' '));
    QCOMPARE(m_reg->RegReadString(HKCU, key(), QStringLiteral("V")), text);
    QCOMPARE(m_reg->RegLastError(), 0);

    // In the registry: REG_SZ of exactly the stored bytes' characters, zero
    // padding included and no terminator added.
    const Native n = readNative(HKEY_CURRENT_USER, key(), QStringLiteral("V"));
    QCOMPARE(n.rc, ERROR_SUCCESS);
    QCOMPARE(n.type, DWORD(REG_SZ));
    // The registry holds the stored code-page bytes decoded to UTF-16, with exactly that many
    // characters and nothing added.
    QCOMPARE(n.data.toHex(' '), utf16(m_codePage.toUnicode(stored)).toHex(' '));
}

void TestWinRegistry::readsForeignBytes_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("expected");
    for (const StoreEncoding::Foreign& row : StoreEncoding::foreignRows())
        QTest::newRow(row.name) << row.stored << row.expected;
}

void TestWinRegistry::readsForeignBytes()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, expected);
    Registry::Handle h = 0;
    QCOMPARE(m_registry->openKey(HKCU, key(), &h), Registry::Success);
    // Writes the bytes through WinRegistry directly, past ModReg's encoding, so ModReg must read
    // bytes it did not produce.
    QCOMPARE(m_registry->setValue(h, QStringLiteral("V"), Registry::Sz, stored), Registry::Success);
    m_registry->closeKey(h);
    QCOMPARE(m_reg->RegReadString(HKCU, key(), QStringLiteral("V")), expected);
}

void TestWinRegistry::valuesOfOtherProgramsReadAsTheirText()
{
    // The registry editor and most programs count the terminator: one more
    // character, so "Yes" reads "Ye" as it always did, and four Chinese
    // characters (9 bytes in code page 936) still read whole.
    const struct {
        QString text;
        QByteArray stored;
        QString read;
    } rows[] = {
        {QStringLiteral("Yes"), QByteArray("Yes\0", 4), QStringLiteral("Ye")},
        {QStringLiteral("定时关机"), StoreEncoding::hex("b6 a8 ca b1 b9 d8 bb fa 00"),
         QStringLiteral("定时关机")},
        {QStringLiteral("한국"), QByteArray("??\0", 3), QStringLiteral("??")},
    };
    // Every row overwrites the same value V, so each check sees only its own row; the Hangul row
    // has no form in the store's code page, so each character arrives as '?'.
    for (const auto& row : rows) {
        QCOMPARE(
            writeNative(key(), QStringLiteral("V"), REG_SZ, utf16(row.text) + QByteArray(2, '\0')),
            ERROR_SUCCESS);
        QCOMPARE(raw(key(), QStringLiteral("V")).toHex(' '), row.stored.toHex(' '));
        QCOMPARE(m_reg->RegReadString(HKCU, key(), QStringLiteral("V")), row.read);
    }
}

void TestWinRegistry::queryValueSizesAndCodes()
{
    Registry::Handle h = 0;
    QCOMPARE(m_registry->openKey(HKCU, key(), &h), Registry::Success);
    // Four Chinese characters, two bytes each in the store's code page: 8 bytes, with no
    // terminator.
    const QByteArray stored = StoreEncoding::hex("b6 a8 ca b1 b9 d8 bb fa");
    QCOMPARE(m_registry->setValue(h, QStringLiteral("V"), Registry::Sz, stored), Registry::Success);

    std::uint32_t type = 0;
    std::uint32_t size = 0;
    // The size alone, counted in code page 936 bytes.
    QCOMPARE(m_registry->queryValue(h, QStringLiteral("V"), &type, nullptr, &size), 0);
    QCOMPARE(size, 8u);
    QCOMPARE(type, std::uint32_t(Registry::Sz));
    QCOMPARE(m_registry->queryValue(h, QStringLiteral("V"), &type, nullptr, nullptr), 0);

    // Filled with 'x' so that any byte written on a failed call would show.
    QByteArray buffer(16, 'x');
    // One byte short of the 8 needed: the call reports MoreData, puts the needed size in size and
    // writes nothing.
    size = 7;
    QCOMPARE(m_registry->queryValue(h, QStringLiteral("V"), &type, buffer.data(), &size),
             Registry::MoreData);
    QCOMPARE(size, 8u);
    QCOMPARE(buffer, QByteArray(16, 'x'));
    // A real one-byte buffer announced as zero bytes long is likewise too small, not an error of
    // its own.
    size = 0;
    char probe = 0;
    QCOMPARE(m_registry->queryValue(h, QStringLiteral("V"), &type, &probe, &size),
             Registry::MoreData);
    QCOMPARE(size, 8u);
    // A buffer larger than needed: success, size set to the 8 bytes used, and the bytes past them
    // stay 'x'.
    size = 16;
    QCOMPARE(m_registry->queryValue(h, QStringLiteral("V"), &type, buffer.data(), &size), 0);
    QCOMPARE(size, 8u);
    QCOMPARE(buffer.left(8), stored);
    QCOMPARE(buffer.mid(8), QByteArray(8, 'x'));

    // A buffer with no size to say how long it is cannot be used, so the call refuses it.
    QCOMPARE(m_registry->queryValue(h, QStringLiteral("V"), &type, buffer.data(), nullptr),
             Registry::InvalidParameter);
    QCOMPARE(m_registry->queryValue(h, QStringLiteral("none"), &type, nullptr, &size),
             Registry::FileNotFound);

    // Names are the registry's: any case finds the value.
    QCOMPARE(m_registry->queryValue(h, QStringLiteral("v"), &type, nullptr, &size), 0);
    // Deleting by the lower-case name removes the value written as "V", so a second delete finds
    // nothing.
    QCOMPARE(m_registry->deleteValue(h, QStringLiteral("v")), 0);
    QCOMPARE(m_registry->deleteValue(h, QStringLiteral("V")), Registry::FileNotFound);
    QCOMPARE(m_registry->queryValue(h, QStringLiteral("V"), &type, nullptr, &size),
             Registry::FileNotFound);
    QCOMPARE(m_registry->closeKey(h), 0);
}

void TestWinRegistry::longValuesAndOtherTypesPassThrough()
{
    Registry::Handle h = 0;
    QCOMPARE(m_registry->openKey(HKCU, key(), &h), Registry::Success);
    const struct {
        const char* name;
        std::uint32_t type;
        QByteArray data;
    } rows[] = {
        {"long text, odd size", Registry::Sz, m_codePage.fromUnicode(QString(40000, u'中')) + "x"},
        {"binary", Registry::Binary, QByteArray("\x00\xff\x80\xb6", 4)},
        {"dword", Registry::Dword, QByteArray("\x01\x00\x00\x00", 4)},
        {"expandable text", Registry::ExpandSz, utf16(QStringLiteral("%TEMP%")) + QByteArray(2, 0)},
        {"empty binary", Registry::Binary, QByteArray()},
    };
    for (const auto& row : rows) {
        const QString name = QString::fromLatin1(row.name);
        QCOMPARE(m_registry->setValue(h, name, row.type, row.data), Registry::Success);
        std::uint32_t type = 0;
        std::uint32_t size = 0;
        // Each value's size and data must come back exactly as set, whatever its type.
        QCOMPARE(m_registry->queryValue(h, name, &type, nullptr, &size), 0);
        QCOMPARE(size, std::uint32_t(row.data.size()));
        QByteArray back(size, '\0');
        QCOMPARE(m_registry->queryValue(h, name, &type, back.data(), &size), 0);
        QCOMPARE(type, row.type);
        QCOMPARE(back, row.data);
        // Only text values are converted on their way into the registry, so the other types must
        // be stored natively byte for byte.
        if (row.type != Registry::Sz)
            QCOMPARE(readNative(HKEY_CURRENT_USER, key(), name).data, row.data);
    }
    m_registry->closeKey(h);
}

void TestWinRegistry::missingKeysValuesAndHandles()
{
    // Starts at 99 so the test sees that a failed open sets the handle back to 0.
    Registry::Handle h = 99;
    QCOMPARE(m_registry->openKey(HKCU, key(QStringLiteral("Missing")), &h), Registry::FileNotFound);
    QCOMPARE(h, Registry::Handle(0));
    QCOMPARE(m_registry->deleteValue(0, QStringLiteral("V")), Registry::InvalidHandle);
    QCOMPARE(m_registry->closeKey(0), Registry::InvalidHandle);
    // 12345 was never handed out by openKey, so it must be refused rather than passed on.
    QCOMPARE(m_registry->setValue(12345, QStringLiteral("V"), Registry::Sz, "1"),
             Registry::InvalidHandle);
    QCOMPARE(m_registry->openKey(Registry::Hive(0x80000003u), key(), &h), Registry::InvalidHandle);

    QCOMPARE(m_registry->openKey(HKCU, key(), &h), Registry::Success);
    QCOMPARE(m_registry->closeKey(h), 0);
    // A handle is forgotten once closed; closing it again is refused.
    QCOMPARE(m_registry->closeKey(h), Registry::InvalidHandle);
}

void TestWinRegistry::registryLimits_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("valueNameLength");
    QTest::addColumn<long>("code");
    const QString base =
        QStringLiteral("Software\\LantoShutTest\\%1\\").arg(QCoreApplication::applicationPid());
    // One level more than Registry::MaxKeyDepth, each level named "k".
    QStringList deep(Registry::MaxKeyDepth + 1, QStringLiteral("k"));
    // The code column is what creation, opening, writing and querying must return; 0 means the key
    // is made and a one-character value name works on it.
    QTest::newRow("key name of 255") << base + QString(255, u'k') << 1 << 0L;
    QTest::newRow("key name of 256") << base + QString(256, u'k') << 1 << Registry::NameTooLong;
    QTest::newRow("513 levels") << deep.join(u'\\') << 1 << Registry::KeyTooDeep;
    QTest::newRow("nothing but backslashes")
        << QStringLiteral("\\\\") << 1 << Registry::BadPathname;
    // The key itself is fine; only the value name's length is over the limit, so the setValue and
    // queryValue calls report it.
    QTest::newRow("value name of 16,384")
        << base + QStringLiteral("Main") << 16384 << Registry::NameTooLong;
}

void TestWinRegistry::registryLimits()
{
    QFETCH(QString, path);
    QFETCH(int, valueNameLength);
    QFETCH(long, code);
    Registry::Handle h = 0;
    const long created = m_registry->createKey(HKCU, path, &h);
    // When creation fails, opening the same path must fail with the same code, and no value is
    // tried.
    if (created != Registry::Success) {
        QCOMPARE(created, code);
        QCOMPARE(m_registry->openKey(HKCU, path, &h), code);
        return;
    }
    const QString name(valueNameLength, u'n');
    QCOMPARE(m_registry->setValue(h, name, Registry::Sz, "1"), code);
    std::uint32_t size = 0;
    QCOMPARE(m_registry->queryValue(h, name, nullptr, nullptr, &size), code);
    m_registry->closeKey(h);
}

void TestWinRegistry::modRegRulesOverTheRegistry()
{
    // Shut below the test root is never made by init, so this key is missing.
    const QString missing = key(QStringLiteral("Shut"));
    QCOMPARE(m_reg->RegReadString(HKCU, missing, QStringLiteral("Style")), QString());
    QCOMPARE(m_reg->RegLastError(), Registry::FileNotFound);
    // Writing does not create keys: the write fails, reports the open's error, and the key stays
    // absent.
    QVERIFY(!m_reg->RegWriteString(HKCU, missing, QStringLiteral("Style"), QStringLiteral("1")));
    QCOMPARE(m_reg->RegLastWriteError(), Registry::FileNotFound);
    QVERIFY(!hasKey(HKCU, missing));

    // A present key with a missing value: "" and the close's result.
    QCOMPARE(m_reg->RegReadString(HKCU, key(), QStringLiteral("IsPromt")), QString());
    QCOMPARE(m_reg->RegLastError(), 0);

    // Deleting creates the key path and changes nothing else.
    m_reg->RegDeleteValueName(HKCU, missing, QStringLiteral("Style"));
    QCOMPARE(m_reg->RegLastError(), Registry::FileNotFound);
    QVERIFY(hasKey(HKCU, missing));
    QVERIFY(m_reg->RegWriteString(HKCU, missing, QStringLiteral("Style"), QStringLiteral("中")));
    m_reg->RegDeleteValueName(HKCU, missing, QStringLiteral("Style"));
    QCOMPARE(m_reg->RegLastError(), 0);
    QCOMPARE(raw(missing, QStringLiteral("Style")), QByteArray("<no value>"));

    // Keys and names ignore case; a doubled backslash is one.
    QVERIFY(m_reg->RegWriteString(HKCU, key().toUpper(), QStringLiteral("isPROMT"),
                                  QStringLiteral("0")));
    // The path read is lower case with each backslash doubled, yet it finds the value written
    // through the upper-case path and name.
    QCOMPARE(m_reg->RegReadString(HKCU, key().toLower().replace(u'\\', QStringLiteral("\\\\")),
                                  QStringLiteral("IsPromt")),
             QStringLiteral("0"));
    // An empty key path is refused by ModReg itself with its own code, before the registry is
    // asked.
    QCOMPARE(m_reg->RegReadString(HKCU, QString(), QStringLiteral("IsPromt")), QString());
    QCOMPARE(m_reg->RegLastError(), ModReg::EmptyKeyPath);
}

// Each hive moved, for this process, to a key of the test: the user's
// writable, the machine's opened read only, as an ordinary user meets it.
void TestWinRegistry::moveHives()
{
    // Set before the move so that cleanup restores the hives even if the move fails halfway and
    // QCOMPARE returns early.
    m_hivesMoved = true;
    QCOMPARE(moveHivesBelow(m_root), ERROR_SUCCESS);
}

// What an earlier build left below the machine's hive, written as it wrote
// it, past the read-only view the test gives the program.
void TestWinRegistry::writeMachine(const QString& path, const QString& name, const QString& text)
{
    // The machine's settings are written to m_root\HKLM\<path> in the real user hive, which later
    // becomes the read-only machine hive; after the move that path would point elsewhere, so this
    // must come first.
    QVERIFY(!m_hivesMoved);
    const QString machinePath = key(QStringLiteral("HKLM\\")) + path;
    QVERIFY(m_reg->RegCreateKeyPath(HKCU, machinePath));
    QVERIFY(m_reg->RegWriteString(HKCU, machinePath, name, text));
}

void TestWinRegistry::firstRunDefaultsInTheUserHive()
{
    moveHives();
    // The first open on empty moved hives raises no notice.
    const WindowsStore store = openWindowsStore(m_codePage);
    QCOMPARE(store.notice, StoreState::Notice::None);
    ModReg reg(*store.registry, m_codePage);
    QCOMPARE(reg.GetFirstRunMark(), QString());
    reg.InitDefaultSettings();
    reg.MarkFirstRunDone();
    QCOMPARE(reg.GetFirstRunMark(), QStringLiteral("Yes"));
    QCOMPARE(reg.RegReadString(Registry::LocalMachine, Key::Promt, QStringLiteral("Prompt")),
             QStringLiteral("在这里输入您要提醒的内容。。。"));
    // A save of several values, with the machine's hive closed to writes.
    {
        // The batch writes to the machine's hive although it was opened read only; the checks
        // below show where those writes landed.
        ModReg::WriteBatch batch(reg);
        QVERIFY(reg.RegWriteString(Registry::LocalMachine, Key::Shut, QStringLiteral("Style"),
                                   QStringLiteral("2")));
        QVERIFY(reg.RegWriteString(Registry::LocalMachine, Key::Part, QStringLiteral("check1"),
                                   QStringLiteral("1")));
        QVERIFY(batch.commit());
    }
    // The test expects the mark as REG_SZ of six UTF-16 characters, 12 bytes: "Yes" and three zero
    // characters.
    const Native mark = readNative(HKEY_CURRENT_USER, Key::First, QStringLiteral("Main"));
    QCOMPARE(mark.type, DWORD(REG_SZ));
    QCOMPARE(mark.data, utf16(QString(QStringLiteral("Yes") + QString(3, QChar(u'\0')))));
    // Read back from the user's hive, the Style written to LocalMachine is there.
    QCOMPARE(m_reg->RegReadString(Registry::CurrentUser, Key::Shut, QStringLiteral("Style")),
             QStringLiteral("2"));
    // Nothing was created under the machine's settings key.
    QCOMPARE(readNative(HKEY_LOCAL_MACHINE, Key::Root, QString()).rc, long(ERROR_FILE_NOT_FOUND));
}

void TestWinRegistry::machineSettingsAdoptedOnce_data()
{
    QTest::addColumn<QString>("userBefore"); // "", "kept" or "cut off"
    QTest::addColumn<bool>("machineBefore");
    QTest::addColumn<QString>("style");

    // The style column is what the store reads back for Shut\Style: the machine's "1" when
    // adopted, the user's own "2" when kept, and nothing when there was nothing to adopt.
    QTest::newRow("adopted when the user has no key") << QString() << true << "1";
    QTest::newRow("never over the user's own key") << "kept" << true << "2";
    QTest::newRow("a copy cut off is made again") << "cut off" << true << "1";
    QTest::newRow("neither: nothing made before the defaults") << QString() << false << QString();
}

void TestWinRegistry::machineSettingsAdoptedOnce()
{
    QFETCH(QString, userBefore);
    QFETCH(bool, machineBefore);
    QFETCH(QString, style);
    if (machineBefore) {
        writeMachine(Key::Shut, QStringLiteral("Style"), QStringLiteral("1"));
        writeMachine(Key::Promt, QStringLiteral("Prompt"), QStringLiteral("交报告"));
    }
    // The user's key as this build leaves it, or as a copy cut off leaves it.
    const QString user = key(QStringLiteral("HKCU\\"));
    // Both "kept" and "cut off" start from a user key holding Style "2"; "cut off" adds the
    // ImportPending mark an interrupted copy leaves behind.
    if (!userBefore.isEmpty()) {
        QVERIFY(m_reg->RegCreateKeyPath(HKCU, user + Key::Shut));
        QVERIFY(m_reg->RegWriteString(HKCU, user + Key::Shut, QStringLiteral("Style"),
                                      QStringLiteral("2")));
    }
    if (userBefore == QStringLiteral("cut off"))
        QVERIFY(m_reg->RegWriteString(HKCU, user + Key::Root, QStringLiteral("ImportPending"),
                                      QStringLiteral("1")));
    moveHives();
    // Taken before the store opens, so the end of the test can show the machine's value was never
    // changed.
    const Native machineStyle = readNative(HKEY_LOCAL_MACHINE, Key::Shut, QStringLiteral("Style"));

    {
        const WindowsStore store = openWindowsStore(m_codePage);
        ModReg reg(*store.registry, m_codePage);
        QCOMPARE(reg.RegReadString(Registry::LocalMachine, Key::Shut, QStringLiteral("Style")),
                 style);
        if (!machineBefore) {
            // With nothing in the machine's hive, opening the store makes no settings key for the
            // user at all.
            QCOMPARE(readNative(HKEY_CURRENT_USER, Key::Root, QString()).rc,
                     long(ERROR_FILE_NOT_FOUND));
            return;
        }
        // Whichever way the copy went, no ImportPending mark is left behind.
        QCOMPARE(readNative(HKEY_CURRENT_USER, Key::Root, QStringLiteral("ImportPending")).rc,
                 long(ERROR_FILE_NOT_FOUND));
        // The prompt is copied only when the machine's settings were adopted; over a kept user key
        // the machine's prompt does not arrive.
        if (userBefore != QStringLiteral("kept"))
            QCOMPARE(
                reg.RegReadString(Registry::LocalMachine, Key::Promt, QStringLiteral("Prompt")),
                QStringLiteral("交报告"));
        QVERIFY(reg.RegWriteString(Registry::LocalMachine, Key::Shut, QStringLiteral("Style"),
                                   QStringLiteral("3")));
    }
    // The machine's key is read, never changed; a later start leaves the
    // user's key alone.
    QCOMPARE(readNative(HKEY_LOCAL_MACHINE, Key::Shut, QStringLiteral("Style")).data,
             machineStyle.data);
    // Runs the adoption again after the user changed Style to "3"; the user's key already exists,
    // so the change stays.
    adoptMachineSettings();
    QCOMPARE(m_reg->RegReadString(Registry::LocalMachine, Key::Shut, QStringLiteral("Style")),
             QStringLiteral("3"));
}

void TestWinRegistry::failedImportChangesNothing()
{
    QVERIFY(m_reg->RegWriteString(HKCU, key(), QStringLiteral("Kept"), QStringLiteral("旧")));
    QVERIFY(m_reg->RegWriteString(HKCU, key(), QStringLiteral("Gone"), QStringLiteral("1")));
    const QString made = key(QStringLiteral("New\\Deeper"));
    using Op = RegFile::Operation;
    QList<Op> ops;
    auto op = [&](Op::Kind kind, const QString& path, const QString& name, QByteArray data) {
        Op o;
        o.kind = kind;
        o.hive = HKCU;
        o.keyPath = path;
        o.name = name;
        o.type = Registry::Sz;
        o.data = std::move(data);
        o.line = static_cast<int>(ops.size()) + 2;
        ops.append(o);
    };
    op(Op::Kind::SetValue, key(), QStringLiteral("Kept"), m_reg->encode(QStringLiteral("新")));
    op(Op::Kind::DeleteValue, key(), QStringLiteral("Gone"), {});
    // The two bytes are the store's text "1" with its terminator, as the store writes it.
    op(Op::Kind::SetValue, made, QStringLiteral("Added"), QByteArray("1\0", 2));
    op(Op::Kind::SetValue, key(), QString(Registry::MaxValueNameLength + 1, u'n'),
       QByteArray("1\0", 2));

    int line = 0;
    // The whole list fails on the last operation, and every earlier change is undone: the old
    // text, the value meant to be deleted and the absent key all stay as they were.
    QCOMPARE(RegFile::apply(*m_registry, ops, &line), Registry::NameTooLong);
    QCOMPARE(line, 5);
    QCOMPARE(m_reg->RegReadString(HKCU, key(), QStringLiteral("Kept")), QStringLiteral("旧"));
    QCOMPARE(m_reg->RegReadString(HKCU, key(), QStringLiteral("Gone")), QStringLiteral("1"));
    QVERIFY(!hasKey(HKCU, key(QStringLiteral("New"))));
    // A failed import leaves no journal of this process behind.
    QCOMPARE(journals(GetCurrentProcessId()), QStringList());

    // Without the failing operation the same list applies whole, and again leaves no journal.
    ops.removeLast();
    QCOMPARE(RegFile::apply(*m_registry, ops, &line), Registry::Success);
    QCOMPARE(m_reg->RegReadString(HKCU, key(), QStringLiteral("Kept")), QStringLiteral("新"));
    QCOMPARE(m_reg->RegReadString(HKCU, key(), QStringLiteral("Gone")), QString());
    QCOMPARE(m_reg->RegReadString(HKCU, made, QStringLiteral("Added")), QStringLiteral("1"));
    QCOMPARE(journals(GetCurrentProcessId()), QStringList());
}

void TestWinRegistry::givenUpFirstSaveLeavesNothing()
{
    // A user hive with not even a Software key: the save makes every level.
    moveHives();
    {
        ModReg::WriteBatch batch(*m_reg);
        QVERIFY(m_reg->RegCreateKeyPath(HKLM, Key::Shut));
        QVERIFY(m_reg->RegWriteString(HKLM, Key::Shut, QStringLiteral("Style"), Stored::Ticked));
        // While the batch is open, its journal exists.
        QCOMPARE(journals().size(), 1);
    }
    // The batch is destroyed without commit(); the test expects neither the settings key nor the
    // journals' key to be left in the empty moved user hive.
    QVERIFY(!userKeyExists(Key::Root));
    QVERIFY(!userKeyExists(QString::fromWCharArray(kJournals)));
}

DWORD TestWinRegistry::runCutOffSave(const std::function<void()>& whileSaving)
{
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const DWORD test = GetCurrentProcessId();
    // Starts this very program again; main recognises --cut-off-save with exactly three arguments,
    // and the C runtime strips the quotes around the test root.
    QString command =
        QStringLiteral("\"%1\" --cut-off-save \"%2\" %3")
            .arg(QString::fromWCharArray(self, static_cast<qsizetype>(length)), m_root)
            .arg(test);
    // Auto-reset, unsignalled events made before the child starts, so its OpenEventW finds them.
    HANDLE saved = CreateEventW(nullptr, FALSE, FALSE, wide(holdEvent(test, "saved")));
    HANDLE kill = CreateEventW(nullptr, FALSE, FALSE, wide(holdEvent(test, "kill")));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Returned as it is when the events or the process cannot be made, so the caller sees an error
    // code instead of an exit code.
    DWORD code = GetLastError();
    if (saved && kill &&
        CreateProcessW(nullptr, reinterpret_cast<LPWSTR>(command.data()), nullptr, nullptr, FALSE,
                       0, nullptr, nullptr, &startup, &process)) {
        // Waits for either the save's signal or the child's end, so a child that fails early is
        // not waited on for 30 seconds.
        const HANDLE either[] = {saved, process.hProcess};
        if (WaitForMultipleObjects(2, either, FALSE, 30000) == WAIT_OBJECT_0)
            whileSaving();
        // Always released, so a child waiting on it does not run into its 30-second wait.
        SetEvent(kill);
        // Kept as the result if the child does not end within 30 seconds.
        code = WAIT_TIMEOUT;
        if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0)
            GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    if (saved)
        CloseHandle(saved);
    if (kill)
        CloseHandle(kill);
    return code;
}

void TestWinRegistry::killedSaveIsUndone_data()
{
    QTest::addColumn<bool>("idReused");
    QTest::addColumn<bool>("changedSince");
    QTest::addColumn<bool>("byNextSave"); // else by the next start

    QTest::newRow("at the next start") << false << false << false;
    QTest::newRow("before the next save") << false << false << true;
    // The killed process's id now belongs to a running process (this one)
    // that started at another time.
    QTest::newRow("its process id taken since") << true << false << false;
    QTest::newRow("a value saved since stays") << false << true << false;
}

void TestWinRegistry::killedSaveIsUndone()
{
    QFETCH(bool, idReused);
    QFETCH(bool, changedSince);
    QFETCH(bool, byNextSave);
    moveHives();
    // The settings before the save.
    QVERIFY(m_reg->RegCreateKeyPath(HKLM, Key::Promt));
    QVERIFY(m_reg->RegCreateKeyPath(HKLM, Key::Shut));
    QVERIFY(m_reg->RegCreateKeyPath(HKLM, Key::Main));
    QVERIFY(m_reg->RegWriteString(HKLM, Key::Shut, QStringLiteral("Style"), QStringLiteral("1")));
    QVERIFY(m_reg->RegWriteString(HKLM, Key::Main, QStringLiteral("Gone"), QStringLiteral("1")));
    // Kept in native bytes so the end of the test can show the very same bytes are back.
    const QByteArray style = readNative(HKEY_CURRENT_USER, Key::Shut, QStringLiteral("Style")).data;

    // Left alone while its process is still at it.
    const DWORD code = runCutOffSave([this] {
        const WindowsStore store = openWindowsStore(m_codePage);
        QCOMPARE(m_reg->RegReadString(HKLM, Key::Shut, QStringLiteral("Style")),
                 QStringLiteral("2"));
        QCOMPARE(journals().size(), 1);
    });
    // A failed QCOMPARE inside the callback returns only from the callback, so the test stops here
    // instead.
    if (QTest::currentTestFailed())
        return;
    // The exit code proves the child reached the point of being killed after it signalled.
    QCOMPARE(code, kCutOff);
    // Cut off in the middle: half of it is there, and what undoes it.
    QCOMPARE(m_reg->RegReadString(HKLM, Key::Shut, QStringLiteral("Style")), QStringLiteral("2"));
    QCOMPARE(m_reg->RegReadString(HKLM, Key::Main, QStringLiteral("Gone")), QString());
    QVERIFY(hasKey(HKLM, Key::Root + QStringLiteral("\\Cut\\Deeper")));
    const QStringList left = journals();
    QCOMPARE(left.size(), 1);
    if (idReused) {
        // Renames the journal so its name starts with this process's id: for example "5120-…"
        // becomes "4096-…" when this process is 4096, keeping the dash and the rest.
        const QString taken =
            QString::number(GetCurrentProcessId()) + left[0].mid(left[0].indexOf(u'-'));
        const QString root = QString::fromWCharArray(kJournals) + QLatin1Char('\\');
        HKEY to = nullptr;
        QCOMPARE(RegCreateKeyExW(HKEY_CURRENT_USER, wide(root + taken), 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, &to, nullptr),
                 ERROR_SUCCESS);
        QCOMPARE(RegCopyTreeW(HKEY_CURRENT_USER, wide(root + left[0]), to), ERROR_SUCCESS);
        RegCloseKey(to);
        QCOMPARE(RegDeleteTreeW(HKEY_CURRENT_USER, wide(root + left[0])), ERROR_SUCCESS);
        QCOMPARE(journals(), QStringList{taken});
    }
    // A value written after the kill must survive the undo that follows.
    if (changedSince)
        QVERIFY(
            m_reg->RegWriteString(HKLM, Key::Shut, QStringLiteral("Style"), QStringLiteral("3")));

    // Either the next committed save or the next opening of the store must undo the cut-off save
    // first.
    if (byNextSave) {
        ModReg::WriteBatch batch(*m_reg);
        QVERIFY(
            m_reg->RegWriteString(HKLM, Key::Main, QStringLiteral("After"), QStringLiteral("1")));
        QVERIFY(batch.commit());
        QCOMPARE(m_reg->RegReadString(HKLM, Key::Main, QStringLiteral("After")),
                 QStringLiteral("1"));
    } else {
        const WindowsStore store = openWindowsStore(m_codePage);
        QCOMPARE(store.notice, StoreState::Notice::None);
    }
    // None of the save is left, and nothing of its journal.
    if (changedSince)
        QCOMPARE(m_reg->RegReadString(HKLM, Key::Shut, QStringLiteral("Style")),
                 QStringLiteral("3"));
    else
        QCOMPARE(readNative(HKEY_CURRENT_USER, Key::Shut, QStringLiteral("Style")).data, style);
    QCOMPARE(m_reg->RegReadString(HKLM, Key::Main, QStringLiteral("Gone")), QStringLiteral("1"));
    // Key::Promt existed before without a Prompt value, so the value the save added is removed
    // again.
    QCOMPARE(readNative(HKEY_CURRENT_USER, Key::Promt, QStringLiteral("Prompt")).rc,
             long(ERROR_FILE_NOT_FOUND));
    // The Cut key was made by the save, so it goes entirely, not just its value.
    QVERIFY(!hasKey(HKLM, Key::Root + QStringLiteral("\\Cut")));
    QVERIFY(!userKeyExists(QString::fromWCharArray(kJournals)));
}

void TestWinRegistry::runningSaveIsLeftAlone()
{
    moveHives();
    QVERIFY(m_reg->RegCreateKeyPath(HKLM, Key::Shut));
    QVERIFY(m_reg->RegWriteString(HKLM, Key::Shut, QStringLiteral("Style"), QStringLiteral("1")));
    {
        ModReg::WriteBatch batch(*m_reg);
        QVERIFY(
            m_reg->RegWriteString(HKLM, Key::Shut, QStringLiteral("Style"), QStringLiteral("2")));
        // This batch's journal exists while it is open, and this process is still running.
        QCOMPARE(journals().size(), 1);
        // The tool started meanwhile, with a save of its own.
        const WindowsStore store = openWindowsStore(m_codePage);
        ModReg tool(*store.registry, m_codePage);
        {
            ModReg::WriteBatch other(tool);
            QVERIFY(tool.RegWriteString(HKLM, Key::Shut, QStringLiteral("Op2"), Stored::True));
            // The tool's batch writes a journal of its own beside the first.
            QCOMPARE(journals().size(), 2);
            QVERIFY(other.commit());
        }
        QCOMPARE(tool.RegReadString(HKLM, Key::Shut, QStringLiteral("Style")), QStringLiteral("2"));
        // Committing the tool's batch removes only its own journal; the other batch's change stays
        // visible.
        QCOMPARE(journals().size(), 1);
        QVERIFY(batch.commit());
    }
    QCOMPARE(journals(), QStringList());
    QCOMPARE(m_reg->RegReadString(HKLM, Key::Shut, QStringLiteral("Style")), QStringLiteral("2"));
    QCOMPARE(m_reg->RegReadString(HKLM, Key::Shut, QStringLiteral("Op2")), Stored::True);
}

void TestWinRegistry::listsKeysAndValues()
{
    // The keys are made in an order different from the one the checks expect.
    m_reg->RegCreateKeyPath(HKCU, key(QStringLiteral("Sub\\b")));
    m_reg->RegCreateKeyPath(HKCU, key(QStringLiteral("Sub\\A")));
    m_reg->RegCreateKeyPath(HKCU, key(QStringLiteral("Sub")));
    m_reg->RegWriteString(HKCU, key(QStringLiteral("Sub")), QStringLiteral("z"),
                          QStringLiteral("1"));
    m_reg->RegWriteString(HKCU, key(QStringLiteral("Sub")), QStringLiteral("提醒"),
                          QStringLiteral("定时"));
    m_reg->RegWriteString(HKCU, key(QStringLiteral("Sub")), QStringLiteral("B"), QString());

    Registry::Handle h = 0;
    QCOMPARE(m_registry->openKey(HKCU, key(QStringLiteral("Sub")), &h), 0);
    QStringList names;
    QCOMPARE(m_registry->subKeys(h, &names), 0);
    // The order of the subkeys is not fixed, so they are sorted before comparing.
    names.sort(Qt::CaseInsensitive);
    QCOMPARE(names, QStringList({QStringLiteral("A"), QStringLiteral("b")}));
    QList<WinRegistry::ValueInfo> values;
    QCOMPARE(m_registry->values(h, &values), 0);
    // The test expects the values in the order B, z, 提醒, with data in the store's bytes: none for
    // the empty text, "1" with its terminator, and the code-page bytes for the Chinese text.
    QCOMPARE(values.size(), 3);
    QCOMPARE(values[0].name, QStringLiteral("B"));
    QCOMPARE(values[0].data, QByteArray());
    QCOMPARE(values[1].name, QStringLiteral("z"));
    QCOMPARE(values[1].data, QByteArray("1\0", 2));
    QCOMPARE(values[2].name, QStringLiteral("提醒"));
    QCOMPARE(values[2].type, std::uint32_t(Registry::Sz));
    QCOMPARE(values[2].data, StoreEncoding::hex("b6 a8 ca b1"));
    m_registry->closeKey(h);
}

void TestWinRegistry::storeOpensWritable()
{
    // Wine lets every user write the machine's hive; the app then runs with
    // no notice.
    const WindowsStore store = openWindowsStore(m_codePage);
    QVERIFY(store.registry);
    QCOMPARE(store.notice, StoreState::Notice::None);
}

void TestWinRegistry::saveFailsWhenItCannotWriteAhead()
{
    moveHives();
    QVERIFY(m_reg->RegCreateKeyPath(HKLM, Key::Shut));
    QVERIFY(m_reg->RegWriteString(HKLM, Key::Shut, QStringLiteral("Style"), QStringLiteral("1")));
    // The journals' key made to last only for the session, with a key in it
    // that is none of ours: no journal that outlives a restart can be made.
    const QString held = QString::fromWCharArray(kJournals) + QStringLiteral("\\held");
    // Both keys are volatile; a key below a volatile key must itself be volatile, so a lasting
    // journal cannot be made there.
    for (const QString& path : {QString::fromWCharArray(kJournals), held}) {
        HKEY made = nullptr;
        QCOMPARE(RegCreateKeyExW(HKEY_CURRENT_USER, wide(path), 0, nullptr, REG_OPTION_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &made, nullptr),
                 ERROR_SUCCESS);
        RegCloseKey(made);
    }

    {
        ModReg::WriteBatch batch(*m_reg);
        // Inside the batch the write fails because its journal cannot be written first, and the
        // commit fails too.
        QVERIFY(
            !m_reg->RegWriteString(HKLM, Key::Shut, QStringLiteral("Style"), QStringLiteral("2")));
        QVERIFY(!batch.commit());
    }
    QCOMPARE(m_reg->RegLastWriteError(), long(ERROR_CHILD_MUST_BE_VOLATILE));
    QCOMPARE(m_reg->RegReadString(HKLM, Key::Shut, QStringLiteral("Style")), QStringLiteral("1"));
    // The unwritable write leaves the value and the foreign "held" key as they were.
    QCOMPARE(journals(), QStringList{QStringLiteral("held")});
    // Outside a batch nothing is written ahead.
    QVERIFY(m_reg->RegWriteString(HKLM, Key::Shut, QStringLiteral("Style"), QStringLiteral("3")));
}

int main(int argc, char* argv[])
{
    // The child's branch comes first and runs without a QCoreApplication; argv[2] is the test root
    // and argv[3] the test's process id, both as runCutOffSave passes them.
    if (argc == 4 && qstrcmp(argv[1], "--cut-off-save") == 0)
        return cutOffSave(QString::fromLocal8Bit(argv[2]), std::strtoul(argv[3], nullptr, 10));
    QCoreApplication app(argc, argv);
    TestWinRegistry test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_winregistry.moc"
