// The Linux wake source on the real kernel: a write to the settings file by
// another connection or by lantoshut-reg is told within the 50 ms the
// program used to look in, our own reads are not, the timer rings at its
// wall-clock instant, and a replaced time zone file is told and seen by the
// clock at once. Wherever the user's tools put the file (a link into
// another folder, a folder moved away and a copy put back, a link pointed
// elsewhere, the folder removed and made again), a write to the store at
// the path is still told, and a flood of other files in its folder tells
// nothing and keeps the store's own writes in time.

#include "TempXdg.h"
#include "platform/CodePage.h"
#include "platform/NativePlatform.h"
#include "platform/linux/LinuxWakeSource.h"
#include "platform/linux/SqliteRegistry.h"
#include "platform/linux/SystemClock.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString regProgram()
{
    QString dir = qEnvironmentVariable("LANTOSHUT_BIN_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + u"/../bin"_s;
    return dir + u"/lantoshut-reg"_s;
}

// A connection to the store, as the program or another one holds it.
struct Connection {
    explicit Connection(const QString& path)
    {
        SqliteRegistry::OpenResult result{};
        registry = SqliteRegistry::open(path, &result);
        if (registry)
            reg = std::make_unique<ModReg>(*registry, *codePage);
    }
    std::unique_ptr<CodePage> codePage = nativeCodePage();
    std::unique_ptr<SqliteRegistry> registry;
    std::unique_ptr<ModReg> reg;
};

struct Fixture {
    Fixture()
    {
        QVERIFY(app.registry);
        app.reg->InitDefaultSettings();
        app.reg->RegWriteString(Registry::LocalMachine, Key::Part, u"check1"_s, u"0"_s);
        source = std::make_unique<LinuxWakeSource>(xdg.storePath(), zones.path());
        QVERIFY(source->tellsChanges());
    }
    TempXdg xdg;
    QTemporaryDir zones;
    Connection app{xdg.storePath()};
    std::unique_ptr<LinuxWakeSource> source;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestLinuxWakeSource : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storeWrittenByAnother_data();
    void storeWrittenByAnother();
    void ownReadsWakeNothing();
    void ringsAtTheInstant();
    void zoneFileReplaced();
    void followsWhereThePathLeads_data();
    void followsWhereThePathLeads();
    void otherFilesTellNothing();
};

void TestLinuxWakeSource::storeWrittenByAnother_data()
{
    QTest::addColumn<bool>("command");
    QTest::newRow("second connection") << false;
    QTest::newRow("lantoshut-reg set") << true;
}

void TestLinuxWakeSource::storeWrittenByAnother()
{
    QFETCH(bool, command);
    Fixture f;
    QSignalSpy changed(f.source.get(), &WakeSource::storeChanged);
    if (command) {
        QProcess reg;
        reg.start(regProgram(), {u"set"_s, u"HKLM"_s, Key::Part, u"check1"_s, u"1"_s});
        QVERIFY(reg.waitForFinished(30000));
        QCOMPARE(reg.exitCode(), 0);
    } else {
        Connection other(f.xdg.storePath());
        QVERIFY(other.reg);
        other.reg->RegWriteString(Registry::LocalMachine, Key::Part, u"check1"_s, u"1"_s);
    }
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() > 0, 50);
    // And what was told can be read.
    QCOMPARE(f.app.reg->RegReadString(Registry::LocalMachine, Key::Part, u"check1"_s), u"1"_s);
}

void TestLinuxWakeSource::ownReadsWakeNothing()
{
    Fixture f;
    // Someone else's write first, so our reads meet a log to read through.
    {
        Connection other(f.xdg.storePath());
        other.reg->RegWriteString(Registry::LocalMachine, Key::Part, u"Start1"_s, u"1:00:00"_s);
    }
    QSignalSpy changed(f.source.get(), &WakeSource::storeChanged);
    QTRY_VERIFY(changed.count() > 0);
    changed.clear();

    // The kernel queues an event within the call that causes it: once the
    // reads are done and the queue is handled, every event they caused has
    // been seen.
    for (int i = 0; i < 50; ++i) {
        const Registry::ReadGroup reads(f.app.reg->registry());
        for (const QString& name : {u"check1"_s, u"Start1"_s, u"End1"_s, u"check4"_s})
            f.app.reg->RegReadString(Registry::LocalMachine, Key::Part, name);
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 0);
}

void TestLinuxWakeSource::ringsAtTheInstant()
{
    Fixture f;
    QSignalSpy woken(f.source.get(), &WakeSource::woken);
    QDateTime rang;
    connect(f.source.get(), &WakeSource::woken, this, [&] { rang = QDateTime::currentDateTime(); });

    const QDateTime instant = QDateTime::currentDateTime().addMSecs(150);
    f.source->wakeAt(instant);
    QTRY_COMPARE(woken.count(), 1);
    QVERIFY(rang >= instant);

    // One already past rings at once; one taken back never rings.
    f.source->wakeAt(QDateTime::currentDateTime().addSecs(-3600));
    QTRY_COMPARE(woken.count(), 2);
    f.source->wakeAt(QDateTime::currentDateTime().addMSecs(100));
    f.source->wakeAt(QDateTime());
    const QDateTime later = QDateTime::currentDateTime().addMSecs(300);
    f.source->wakeAt(later);
    QTRY_COMPARE(woken.count(), 3);
    QVERIFY(QDateTime::currentDateTime() >= later);
}

void TestLinuxWakeSource::zoneFileReplaced()
{
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "UTC0");
    tzset();
    Fixture f;
    SystemClock clock;
    clock.timeOfDay();
    QSignalSpy changed(f.source.get(), &WakeSource::clockChanged);

    // Another file of the folder is no zone.
    writeFile(f.zones.path() + u"/hostname"_s, "box\n");
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 0);

    // The zone is another one now (the variable stands in for the link the
    // system replaces); the link is written anew.
    qputenv("TZ", "CST-8");
    writeFile(f.zones.path() + u"/localtime.tmp"_s, "TZif");
    QVERIFY(QFile::rename(f.zones.path() + u"/localtime.tmp"_s, f.zones.path() + u"/localtime"_s));
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() > 0, 50);
    // Still within the same second, the clock shows the new zone's time.
    const int diff = std::abs(clock.timeOfDay().msecsTo(QDateTime::currentDateTime().time()));
    QVERIFY2(diff < 2000 || diff > 24 * 3600 * 1000 - 2000, qPrintable(QString::number(diff)));

    changed.clear();
    writeFile(f.zones.path() + u"/timezone"_s, "Asia/Shanghai\n");
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() > 0, 50);

    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

void TestLinuxWakeSource::followsWhereThePathLeads_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("change");
    // A dotfile manager links the file in from a folder of its own.
    QTest::newRow("file linked from another folder") << u"linked-file"_s << u"none"_s;
    QTest::newRow("linked folder pointed at a copy") << u"linked-folder"_s << u"relink"_s;
    QTest::newRow("config folder moved away, copy put back") << u"plain"_s << u"move-parent"_s;
    QTest::newRow("store folder removed and made again") << u"plain"_s << u"remake-folder"_s;
    QTest::newRow("config folder removed and made again") << u"plain"_s << u"remake-config"_s;
    QTest::newRow("no folder yet, made later") << u"missing"_s << u"make-folder"_s;
}

void TestLinuxWakeSource::followsWhereThePathLeads()
{
    QFETCH(QString, layout);
    QFETCH(QString, change);
    QTemporaryDir home;
    QTemporaryDir zones;
    const QString config = home.path() + u"/.config"_s;
    const QString folder = config + u"/lantoshut"_s;
    const QString path = folder + u"/registry.sqlite3"_s;
    QVERIFY(QDir().mkpath(config));
    auto writeAt = [](const QString& where, const QString& value) {
        Connection c(where);
        QVERIFY(c.reg);
        c.reg->RegCreateKeyPath(Registry::LocalMachine, Key::Part);
        QVERIFY(c.reg->RegWriteString(Registry::LocalMachine, Key::Part, u"check1"_s, value));
    };
    if (layout == u"linked-file") {
        writeAt(home.path() + u"/dotfiles/registry.sqlite3"_s, u"0"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(home.path() + u"/dotfiles/registry.sqlite3"_s, path));
    } else if (layout == u"linked-folder") {
        writeAt(home.path() + u"/sync/a/registry.sqlite3"_s, u"0"_s);
        QVERIFY(QFile::link(home.path() + u"/sync/a"_s, folder));
    } else if (layout == u"plain") {
        writeAt(path, u"0"_s);
    }

    // The program holds the store open all along, which keeps the kernel
    // from telling a removed folder's own removal.
    std::unique_ptr<Connection> held;
    if (layout != u"missing")
        held = std::make_unique<Connection>(path);
    LinuxWakeSource source(path, zones.path());
    QVERIFY(source.tellsChanges());
    QSignalSpy changed(&source, &WakeSource::storeChanged);
    auto run = [](const QStringList& command) {
        QProcess p;
        p.start(command.first(), command.mid(1));
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
    };
    if (change == u"relink") {
        run({u"cp"_s, u"-a"_s, home.path() + u"/sync/a"_s, home.path() + u"/sync/b"_s});
        run({u"ln"_s, u"-sfn"_s, home.path() + u"/sync/b"_s, folder});
    } else if (change == u"move-parent") {
        run({u"mv"_s, config, config + u".old"_s});
        run({u"cp"_s, u"-a"_s, config + u".old"_s, config});
    } else if (change == u"remake-folder" || change == u"remake-config") {
        run({u"rm"_s, u"-rf"_s, change == u"remake-folder" ? folder : config});
        QCoreApplication::processEvents();
        writeAt(path, u"0"_s);
    } else if (change == u"make-folder") {
        writeAt(path, u"0"_s);
    }
    // Whatever the change itself told, the next write to the store the
    // path now leads to is told in time.
    QTRY_VERIFY(changed.count() > 0 || change == u"none");
    QTest::qWait(20);
    changed.clear();
    writeAt(path, u"1"_s);
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() > 0, 50);
    QVERIFY(source.tellsChanges());
    const QString real = QFileInfo(path).canonicalPath();
    QCOMPARE(QString::fromUtf8(source.storeFolder()), real);
}

void TestLinuxWakeSource::otherFilesTellNothing()
{
    // Downloads, caches and builds fill a folder with files of their own;
    // none of them is the store, and the store's own write among them is
    // still told within the time the program allows itself.
    Fixture f;
    QSignalSpy changed(f.source.get(), &WakeSource::storeChanged);
    const QString folder = QFileInfo(f.xdg.storePath()).absolutePath();
    for (int i = 0; i < 3000; ++i) {
        const QString name = folder + u"/other-%1.tmp"_s.arg(i);
        writeFile(name, "x");
        QFile::remove(name);
        if (i % 500 == 0)
            QCoreApplication::processEvents();
    }
    QTest::qWait(120);
    QCOMPARE(changed.count(), 0);

    bool flooding = true;
    int n = 0;
    QTimer flood;
    connect(&flood, &QTimer::timeout, this, [&] {
        for (int i = 0; i < 200 && flooding; ++i, ++n) {
            const QString name = folder + u"/flood-%1.tmp"_s.arg(n);
            writeFile(name, "x");
            QFile::remove(name);
        }
    });
    flood.start(5);
    QTest::qWait(100);
    {
        Connection other(f.xdg.storePath());
        other.reg->RegWriteString(Registry::LocalMachine, Key::Part, u"check1"_s, u"1"_s);
    }
    // The events of a flood wait at most the program's old 50 ms look, and
    // whatever the flood's own loop holds the event loop for.
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() > 0, 500);
    flooding = false;
    flood.stop();
}

QTEST_GUILESS_MAIN(TestLinuxWakeSource)
#include "tst_linuxwakesource.moc"
