// What wakes the waiting services on Windows, on the real Win32 API: a
// write below the program's key by anyone, the instant of the waitable
// timer (and no other), and the system's broadcast of a set clock. The
// user's hive is moved to a key of the test for the run.

#include "platform/windows/WinWakeSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <windows.h>

namespace {

const QString kTestRoot = QStringLiteral("Software\\LantoShutTest\\wake%1");

LPCWSTR wide(const QString& text)
{
    return reinterpret_cast<LPCWSTR>(text.utf16());
}

// What lantoshut-reg.exe or another program does: a value set past the
// program's own store.
void writeValue(const QString& key, const QString& name, const QString& text)
{
    HKEY k = nullptr;
    QCOMPARE(RegCreateKeyExW(HKEY_CURRENT_USER, wide(key), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &k, nullptr),
             ERROR_SUCCESS);
    QCOMPARE(RegSetValueExW(k, wide(name), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.utf16()),
                            static_cast<DWORD>(text.size() * 2)),
             ERROR_SUCCESS);
    RegCloseKey(k);
}

} // namespace

class TestWinWakeSource : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void storeChangesAreTold_data();
    void storeChangesAreTold();
    void wakesAtTheInstantOnly();
    void clockBroadcastIsTold();

private:
    QString m_root;
};

void TestWinWakeSource::init()
{
    m_root = kTestRoot.arg(QCoreApplication::applicationPid());
    HKEY user = nullptr;
    QCOMPARE(RegCreateKeyExW(HKEY_CURRENT_USER, wide(m_root), 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &user, nullptr),
             ERROR_SUCCESS);
    QCOMPARE(RegOverridePredefKey(HKEY_CURRENT_USER, user), ERROR_SUCCESS);
    RegCloseKey(user);
    HKEY software = nullptr;
    QCOMPARE(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &software, nullptr),
             ERROR_SUCCESS);
    RegCloseKey(software);
}

void TestWinWakeSource::cleanup()
{
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    QCOMPARE(RegDeleteTreeW(HKEY_CURRENT_USER, wide(m_root)), ERROR_SUCCESS);
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\LantoShutTest");
}

void TestWinWakeSource::storeChangesAreTold_data()
{
    QTest::addColumn<bool>("keyMade");
    QTest::newRow("the program's key") << true;
    QTest::newRow("before the first start has made it") << false;
}

void TestWinWakeSource::storeChangesAreTold()
{
    QFETCH(bool, keyMade);
    if (keyMade)
        writeValue(QStringLiteral("Software\\LantoShut\\Main"), QStringLiteral("IsClock"),
                   QStringLiteral("1"));
    WinWakeSource source;
    QVERIFY(source.tellsChanges());
    QSignalSpy changed(&source, &WakeSource::storeChanged);

    // Every write is told, not only the first: the watch is renewed.
    for (int n = 0; n < 3; ++n) {
        changed.clear();
        writeValue(QStringLiteral("Software\\LantoShut\\Part"), QStringLiteral("check1"),
                   QString::number(n % 2));
        QTRY_VERIFY(changed.count() >= 1);
        QVERIFY(source.tellsChanges());
    }
}

void TestWinWakeSource::wakesAtTheInstantOnly()
{
    WinWakeSource source;
    QSignalSpy woken(&source, &WakeSource::woken);
    QElapsedTimer elapsed;
    elapsed.start();
    source.wakeAt(QDateTime::currentDateTimeUtc().addMSecs(300));
    QTRY_COMPARE(woken.count(), 1);
    QVERIFY2(elapsed.elapsed() >= 250, qPrintable(QString::number(elapsed.elapsed())));

    // A later instant replaces the earlier one; none at all is asked for
    // with an invalid one.
    source.wakeAt(QDateTime::currentDateTimeUtc().addMSecs(200));
    source.wakeAt(QDateTime::currentDateTimeUtc().addSecs(3600));
    source.wakeAt(QDateTime());
    QTest::qWait(500);
    QCOMPARE(woken.count(), 1);

    // An instant already past wakes at once.
    source.wakeAt(QDateTime::currentDateTimeUtc().addSecs(-5));
    QTRY_COMPARE(woken.count(), 2);
}

void TestWinWakeSource::clockBroadcastIsTold()
{
    WinWakeSource source;
    QSignalSpy changed(&source, &WakeSource::clockChanged);
    // As the system sends it to every top-level window when the clock is set.
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_TIMECHANGE, 0, 0, SMTO_ABORTIFHUNG, 2000, &result);
    QTRY_VERIFY(changed.count() >= 1);
}

QTEST_GUILESS_MAIN(TestWinWakeSource)
#include "tst_winwakesource.moc"
