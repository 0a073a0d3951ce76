// Start with the session on Linux: the autostart entry is written and
// removed, and the desktop's own reader of it starts exactly our program,
// whatever the folder's name holds.

#include "TempXdg.h"
#include "platform/linux/XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

namespace {

// GLib reads autostart entries for GNOME, Xfce, Cinnamon and MATE: the
// program it would start for an entry, or an error text.
const char kReadEntry[] = R"(
import json, sys
try:
    import gi
    gi.require_version('Gio', '2.0')
    from gi.repository import Gio, GLib
except Exception:
    sys.exit(77)
info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])
ok, argv = GLib.shell_parse_argv(info.get_commandline())
print(json.dumps(argv))
)";

QString makeProgram(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\n");
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

} // namespace

class TstXdgAutostart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writtenAndRemoved();
    void desktopStartsExactlyThatProgram_data();
    void desktopStartsExactlyThatProgram();
    void unwritableFolderIsAFailure();
};

void TstXdgAutostart::writtenAndRemoved()
{
    TempXdg xdg;
    XdgAutostart autostart(QStringLiteral("/opt/lanto shut/bin/lantoshut"));
    const QString entry = xdg.path() + QStringLiteral("/config/autostart/lantoshut.desktop");
    QCOMPARE(autostart.entryPath(), entry);
    QVERIFY(!autostart.isEnabled());

    QVERIFY(autostart.setEnabled(true));
    QVERIFY(autostart.isEnabled());
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    file.close();
    QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
    QVERIFY(lines.contains(QStringLiteral("Type=Application")));
    QVERIFY(lines.contains(QStringLiteral("Exec=\"/opt/lanto shut/bin/lantoshut\" --tray")));

    // Writing it again replaces it; removing it twice is no failure.
    QVERIFY(autostart.setEnabled(true));
    QVERIFY(autostart.setEnabled(false));
    QVERIFY(!QFile::exists(entry));
    QVERIFY(!autostart.isEnabled());
    QVERIFY(autostart.setEnabled(false));
}

void TstXdgAutostart::desktopStartsExactlyThatProgram_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("plain") << "bin/lantoshut";
    QTest::newRow("blank") << "Program Files/lantoshut";
    QTest::newRow("double quotes") << "say \"hi\"/lantoshut";
    QTest::newRow("single quote") << "it's/lantoshut";
    QTest::newRow("dollar, backtick, backslash") << "$HOME `id` a\\b/lantoshut";
    QTest::newRow("Chinese and blanks") << "岚拓 关机 助手/lantoshut";
}

void TstXdgAutostart::desktopStartsExactlyThatProgram()
{
    QFETCH(QString, relative);

    TempXdg xdg;
    const QString program = makeProgram(xdg.path() + QStringLiteral("/apps/") + relative);
    QVERIFY(!program.isEmpty());
    XdgAutostart autostart(program);
    QVERIFY(autostart.setEnabled(true));

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kReadEntry), autostart.entryPath()});
    if (!python.waitForFinished(30000) && python.error() == QProcess::FailedToStart)
        QSKIP("no /usr/bin/python3");
    if (python.exitCode() == 77)
        QSKIP("python3-gi is not installed");
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QJsonArray argv = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    // In the tray: a login never brings the window up.
    QCOMPARE(argv.size(), 2);
    QCOMPARE(argv.at(0).toString(), program);
    QCOMPARE(argv.at(1).toString(), QStringLiteral("--tray"));
}

void TstXdgAutostart::unwritableFolderIsAFailure()
{
    TempXdg xdg;
    // The autostart folder's place is taken by a file.
    QDir().mkpath(xdg.path() + QStringLiteral("/config"));
    QFile blocker(xdg.path() + QStringLiteral("/config/autostart"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    XdgAutostart autostart(QStringLiteral("/usr/bin/lantoshut"));
    QVERIFY(!autostart.setEnabled(true));
    QVERIFY(!autostart.isEnabled());
}

QTEST_GUILESS_MAIN(TstXdgAutostart)
#include "tst_xdgautostart.moc"
