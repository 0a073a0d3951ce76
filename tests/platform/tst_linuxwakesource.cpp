// The Linux wake source on the real kernel: a write to the settings file by
// another connection or by lantoshut-reg is told within the 50 ms the
// program used to look in, our own reads are not, the timer rings at its
// wall-clock instant, and a replaced time zone file is told and seen by the
// clock at once.

#include "TempXdg.h"
#include "platform/CodePage.h"
#include "platform/NativePlatform.h"
#include "platform/linux/LinuxWakeSource.h"
#include "platform/linux/SqliteRegistry.h"
#include "platform/linux/SystemClock.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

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
    void noFolderNoPromises();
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

void TestLinuxWakeSource::noFolderNoPromises()
{
    // Without the store's folder nothing can be watched: the service must
    // look for itself.
    QTemporaryDir dir;
    LinuxWakeSource source(dir.path() + u"/missing/registry.sqlite3"_s, dir.path());
    QVERIFY(!source.tellsChanges());
}

QTEST_GUILESS_MAIN(TestLinuxWakeSource)
#include "tst_linuxwakesource.moc"
