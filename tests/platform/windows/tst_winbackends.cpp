// The Windows back ends without windows, on the real Win32 API under Wine:
// the clock, the idle time and the autorun entry in the registry.

#include "platform/windows/Win32.h"
#include "platform/windows/WinAutostart.h"
#include "platform/windows/WinClock.h"
#include "platform/windows/WinIdleTime.h"

#include <QElapsedTimer>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The autorun entry as Windows reads it at logon, or nothing.
std::optional<QString> runValue()
{
    const QString key = WinAutostart::runKey();
    const QString name = WinAutostart::valueName();
    DWORD type = 0;
    DWORD size = 0;
    const auto* wkey = reinterpret_cast<const wchar_t*>(key.utf16());
    const auto* wname = reinterpret_cast<const wchar_t*>(name.utf16());
    if (RegGetValueW(HKEY_CURRENT_USER, wkey, wname, RRF_RT_ANY, &type, nullptr, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    if (type != REG_SZ)
        return u"not a string"_s;
    QString value(static_cast<qsizetype>(size / sizeof(wchar_t)), QChar());
    if (RegGetValueW(HKEY_CURRENT_USER, wkey, wname, RRF_RT_REG_SZ, nullptr, value.data(), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    value.truncate(static_cast<qsizetype>(size / sizeof(wchar_t)));
    while (value.endsWith(QChar()))
        value.chop(1);
    return value;
}

} // namespace

class TstWinBackends : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void clockIsMonotonicAndLocal();
    void idleAcrossTheTickWrap_data();
    void idleAcrossTheTickWrap();
    void idleTimeAnswers();
    void autorunEntryWrittenAndRemoved();
    void autorunCommandLine_data();
    void autorunCommandLine();

private:
    // The user's own entry, put back after each test: the tests run in
    // Wine's private prefix, but would not lose it on a real Windows.
    std::optional<QString> m_userEntry;
};

void TstWinBackends::initTestCase()
{
    m_userEntry = runValue();
}

void TstWinBackends::cleanup()
{
    const QString key = WinAutostart::runKey();
    const QString name = WinAutostart::valueName();
    const auto* wkey = reinterpret_cast<const wchar_t*>(key.utf16());
    const auto* wname = reinterpret_cast<const wchar_t*>(name.utf16());
    if (m_userEntry) {
        RegSetKeyValueW(HKEY_CURRENT_USER, wkey, wname, REG_SZ, m_userEntry->utf16(),
                        static_cast<DWORD>((m_userEntry->size() + 1) * sizeof(wchar_t)));
    } else {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, wkey, wname);
    }
}

void TstWinBackends::clockIsMonotonicAndLocal()
{
    const WinClock clock;
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = clock.now();
    QCOMPARE(now.timeSpec(), Qt::LocalTime);
    QVERIFY(qAbs(before.msecsTo(now)) < 2000);

    const std::int64_t start = clock.bootMs();
    QVERIFY(start > 0);
    std::int64_t last = start;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60) {
        const std::int64_t ms = clock.bootMs();
        QVERIFY(ms >= last);
        last = ms;
    }
    // The tick count moves in steps of about 16 ms, so 60 ms of waiting
    // shows on it.
    QVERIFY2(last - start >= 30, qPrintable(QString::number(last - start)));
}

void TstWinBackends::idleAcrossTheTickWrap_data()
{
    QTest::addColumn<std::uint32_t>("lastInput");
    QTest::addColumn<std::uint32_t>("now");
    QTest::addColumn<std::int64_t>("idle");
    QTest::newRow("plain") << 1000u << 6000u << std::int64_t{5000};
    QTest::newRow("input this instant") << 0xFFFFFFF0u << 0xFFFFFFF0u << std::int64_t{0};
    // 49.7 days after boot the count starts again at 0.
    QTest::newRow("input before the wrap, now after it")
        << 0xFFFFFC18u << 4000u << std::int64_t{5000};
    QTest::newRow("input exactly at the wrap") << 0u << 250u << std::int64_t{250};
    QTest::newRow("longest idle the count can tell") << 1u << 0u << std::int64_t{0xFFFFFFFFll};
}

void TstWinBackends::idleAcrossTheTickWrap()
{
    QFETCH(std::uint32_t, lastInput);
    QFETCH(std::uint32_t, now);
    QFETCH(std::int64_t, idle);
    QCOMPARE(WinIdleTime::ticksBetween(lastInput, now), idle);
}

void TstWinBackends::idleTimeAnswers()
{
    const WinIdleTime idle;
    const std::optional<std::int64_t> first = idle.idleMs();
    QVERIFY(first);
    QVERIFY(*first >= 0);
    // Nobody types into the test: the idle time grows with the clock.
    QTRY_VERIFY(*idle.idleMs() >= *first + 100);
}

void TstWinBackends::autorunEntryWrittenAndRemoved()
{
    WinAutostart autostart(u"C:/Program Files/LantoShut/lantoshut.exe"_s);
    QVERIFY(autostart.setEnabled(false));
    QVERIFY(!autostart.isEnabled());
    QVERIFY(autostart.setEnabled(true));
    QVERIFY(autostart.isEnabled());
    QCOMPARE(runValue(), u"\"C:\\Program Files\\LantoShut\\lantoshut.exe\""_s);

    // Written again from elsewhere: the entry follows the program.
    WinAutostart moved(u"D:\\岚拓\\lantoshut.exe"_s);
    QVERIFY(moved.setEnabled(true));
    QCOMPARE(runValue(), u"\"D:\\岚拓\\lantoshut.exe\""_s);

    // Removing it twice is no failure.
    QVERIFY(autostart.setEnabled(false));
    QVERIFY(!runValue());
    QVERIFY(!autostart.isEnabled());
    QVERIFY(autostart.setEnabled(false));
}

void TstWinBackends::autorunCommandLine_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("as Qt reports it")
        << u"C:/Tools/lantoshut.exe"_s << u"\"C:\\Tools\\lantoshut.exe\""_s;
    // Unquoted, Windows would try C:\Program.exe first.
    QTest::newRow("blank in the folder")
        << u"C:/Program Files/x/lantoshut.exe"_s << u"\"C:\\Program Files\\x\\lantoshut.exe\""_s;
    QTest::newRow("root of a drive") << u"E:/lantoshut.exe"_s << u"\"E:\\lantoshut.exe\""_s;
    QTest::newRow("network share")
        << u"//server/share/lantoshut.exe"_s << u"\"\\\\server\\share\\lantoshut.exe\""_s;
}

void TstWinBackends::autorunCommandLine()
{
    QFETCH(QString, program);
    QFETCH(QString, commandLine);
    QCOMPARE(WinAutostart::commandLine(program), commandLine);
}

QTEST_GUILESS_MAIN(TstWinBackends)
#include "tst_winbackends.moc"
