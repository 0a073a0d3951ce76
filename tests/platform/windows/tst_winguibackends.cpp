// The Windows back ends that live on the GUI side, on the real Win32 API
// under Wine: hotkeys through a real message loop, programs started with
// their arguments intact, and sounds.

#include "platform/windows/Win32.h"
#include "platform/windows/WinHotkeys.h"
#include "platform/windows/WinShell.h"
#include "platform/windows/WinSound.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(Shell::WindowStyle)

class TstWinGuiBackends : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hotkeysHeldAndGivenUp();
    void hotkeyPressReachesItsId();
    void quoting_data();
    void quoting();
    void windowStyles_data();
    void windowStyles();
    void startedProgramGetsItsArguments();
    void missingProgramIsAFailure();
    void soundsNeverBlock();
};

void TstWinGuiBackends::hotkeysHeldAndGivenUp()
{
    WinHotkeys hotkeys;
    QVERIFY(hotkeys.window() != 0);
    QVERIFY(hotkeys.registerHotkey(1, Hotkeys::Control | Hotkeys::Alt, 'K'));
    // Another id cannot take the same combination.
    QVERIFY(!hotkeys.registerHotkey(2, Hotkeys::Control | Hotkeys::Alt, 'K'));
    QVERIFY(hotkeys.registerHotkey(2, Hotkeys::Control | Hotkeys::Alt, 'L'));
    // Re-registering id 1 gives up Ctrl+Alt+K, so id 3 can have it.
    QVERIFY(hotkeys.registerHotkey(1, Hotkeys::Shift | Hotkeys::Alt, 'K'));
    QVERIFY(hotkeys.registerHotkey(3, Hotkeys::Control | Hotkeys::Alt, 'K'));
    // A failed registration leaves the id holding nothing.
    QVERIFY(!hotkeys.registerHotkey(1, Hotkeys::Control | Hotkeys::Alt, 'L'));
    QVERIFY(hotkeys.registerHotkey(4, Hotkeys::Shift | Hotkeys::Alt, 'K'));

    hotkeys.unregisterHotkey(3);
    hotkeys.unregisterHotkey(3);
    hotkeys.unregisterHotkey(99);
    QVERIFY(hotkeys.registerHotkey(5, Hotkeys::Control | Hotkeys::Alt, 'K'));

    // Keys and ids Windows has no room for.
    QVERIFY(!hotkeys.registerHotkey(6, Hotkeys::Control, 0));
    QVERIFY(!hotkeys.registerHotkey(6, Hotkeys::Control, 0x1FF));
    QVERIFY(!hotkeys.registerHotkey(-1, Hotkeys::Control, 'Q'));
    QVERIFY(!hotkeys.registerHotkey(0xC000, Hotkeys::Control, 'Q'));

    // A second instance (a second copy of the program) finds them taken.
    WinHotkeys other;
    QVERIFY(!other.registerHotkey(1, Hotkeys::Control | Hotkeys::Alt, 'K'));
    QVERIFY(other.registerHotkey(1, Hotkeys::Control | Hotkeys::Win, 0x70));
}

void TstWinGuiBackends::hotkeyPressReachesItsId()
{
    WinHotkeys hotkeys;
    QSignalSpy activated(&hotkeys, &Hotkeys::activated);
    QVERIFY(hotkeys.registerHotkey(7, Hotkeys::Control | Hotkeys::Shift, '7'));
    const HWND window = reinterpret_cast<HWND>(hotkeys.window());
    // What Windows posts when the combination is pressed.
    const LPARAM keys = MAKELPARAM(MOD_CONTROL | MOD_SHIFT, '7');
    QVERIFY(PostMessageW(window, WM_HOTKEY, 7, keys));
    QTRY_COMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 7);

    // An id given up meanwhile is not reported, even if its press was
    // already queued.
    QVERIFY(PostMessageW(window, WM_HOTKEY, 7, keys));
    hotkeys.unregisterHotkey(7);
    QTest::qWait(50);
    QCOMPARE(activated.size(), 1);
}

void TstWinGuiBackends::quoting_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << u"/c"_s << u"/c"_s;
    QTest::newRow("empty") << QString() << u"\"\""_s;
    QTest::newRow("blank") << u"a b"_s << u"\"a b\""_s;
    QTest::newRow("tab") << u"a\tb"_s << u"\"a\tb\""_s;
    QTest::newRow("quote") << u"say \"hi\""_s << u"\"say \\\"hi\\\"\""_s;
    QTest::newRow("backslashes alone stay") << u"C:\\dir\\"_s << u"C:\\dir\\"_s;
    // Before the closing quote each backslash has to be doubled.
    QTest::newRow("folder with a blank") << u"C:\\my dir\\"_s << u"\"C:\\my dir\\\\\""_s;
    QTest::newRow("backslashes before a quote") << u"a\\\"b c"_s << u"\"a\\\\\\\"b c\""_s;
    QTest::newRow("Chinese") << u"岚拓 关机"_s << u"\"岚拓 关机\""_s;
}

void TstWinGuiBackends::quoting()
{
    QFETCH(QString, argument);
    QFETCH(QString, quoted);
    QCOMPARE(WinShell::quoted(argument), quoted);
}

void TstWinGuiBackends::windowStyles_data()
{
    QTest::addColumn<Shell::WindowStyle>("style");
    QTest::addColumn<int>("show");
    QTest::newRow("hidden") << Shell::WindowStyle::Hidden << SW_HIDE;
    QTest::newRow("normal") << Shell::WindowStyle::Normal << SW_SHOWNORMAL;
    QTest::newRow("minimised") << Shell::WindowStyle::MinimizedFocus << SW_SHOWMINIMIZED;
    QTest::newRow("maximised") << Shell::WindowStyle::Maximized << SW_SHOWMAXIMIZED;
    QTest::newRow("no focus") << Shell::WindowStyle::NormalNoFocus << SW_SHOWNOACTIVATE;
}

void TstWinGuiBackends::windowStyles()
{
    QFETCH(Shell::WindowStyle, style);
    QFETCH(int, show);
    QCOMPARE(WinShell::showCommand(style), show);
}

void TstWinGuiBackends::startedProgramGetsItsArguments()
{
    const QString helper = QCoreApplication::applicationDirPath() + u"/argv_dump.exe"_s;
    QVERIFY2(QFile::exists(helper), qPrintable(helper));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString work = folder.filePath(u"工作 folder"_s);
    QVERIFY(QDir().mkpath(work));
    const QString out = folder.filePath(u"out.bin"_s);
    const QStringList arguments{
        u"plain"_s,    QString(),      u"two words"_s,    u"say \"hi\""_s,        u"C:\\my dir\\"_s,
        u"a\\\\\"b"_s, u"tab\there"_s, u"岚拓关机助手"_s, u"\\\\server\\share"_s, u"100%"_s,
        u"^&|<>"_s,
    };

    WinShell shell;
    QVERIFY(shell.start(helper, QStringList{QDir::toNativeSeparators(out)} + arguments, work,
                        Shell::WindowStyle::Hidden));
    // start() does not wait; the file comes when the program is done.
    QStringList heard;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile file(out);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const QByteArray bytes = file.readAll();
            heard = QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2)
                        .split(QChar(), Qt::KeepEmptyParts);
            return !heard.isEmpty() && heard.constLast().isEmpty();
        }(),
        20000);
    heard.removeLast();
    QCOMPARE(QDir(heard.takeFirst()).canonicalPath(), QDir(work).canonicalPath());
    QCOMPARE(heard, arguments);
}

void TstWinGuiBackends::missingProgramIsAFailure()
{
    WinShell shell;
    QTemporaryDir folder;
    QVERIFY(
        !shell.start(folder.filePath(u"none.exe"_s), {}, QString(), Shell::WindowStyle::Normal));
    QVERIFY(!shell.start(folder.path(), {}, QString(), Shell::WindowStyle::Normal));
    // Nothing on the PATH is searched for a bare name.
    QVERIFY(
        !shell.start(u"cmd.exe"_s, {u"/c"_s, u"exit"_s}, QString(), Shell::WindowStyle::Hidden));
    // A document that is not there is not opened.
    QVERIFY(!shell.open(folder.filePath(u"none.txt"_s)));
}

void TstWinGuiBackends::soundsNeverBlock()
{
    // Under Wine without a sound card every sound is quiet; what counts is
    // that neither a real file nor a missing one holds the program up.
    QTemporaryDir folder;
    const QString wav = folder.filePath(u"beep.wav"_s);
    QFile file(wav);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Three seconds of silence: 8 kHz, 8-bit mono.
    const quint32 samples = 24000;
    QByteArray data("RIFF");
    auto put32 = [&](quint32 v) { data.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](quint16 v) { data.append(reinterpret_cast<const char*>(&v), 2); };
    put32(36 + samples);
    data.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    put32(8000);
    put16(1);
    put16(8);
    data.append("data");
    put32(samples);
    data.append(QByteArray(samples, '\x80'));
    file.write(data);
    file.close();

    WinSound sound;
    QElapsedTimer timer;
    timer.start();
    sound.play(wav);
    sound.play(wav);
    sound.play(folder.filePath(u"missing.wav"_s));
    sound.stop();
    sound.stop();
    QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
}

QTEST_MAIN(TstWinGuiBackends)
#include "tst_winguibackends.moc"
