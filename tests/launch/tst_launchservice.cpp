// The launch service with no window: on its real timer and the system
// clock it counts down and opens the launch list through the shell (the
// recording one), naming the files that were gone; cancelled or stopped,
// its timer stops and nothing opens; and no timer of it runs while nothing
// is armed.

#include "FakePlatform.h"
#include "ServiceChecks.h"
#include "launch/LaunchService.h"
#include "platform/linux/SystemClock.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

struct Fixture {
    explicit Fixture(const Clock& clock) : service(clock, p.shell) { QVERIFY(dir.isValid()); }
    // A file in the temporary folder; a program when executable.
    QString file(const QString& name, bool executable)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot create %s", qPrintable(path));
        f.write("#!/bin/sh\n");
        f.close();
        QFileDevice::Permissions perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (executable)
            perms |= QFileDevice::ExeOwner;
        f.setPermissions(perms);
        return path;
    }
    QTimer* tmrRun() { return service.findChild<QTimer*>(u"TmrRun"_s); }
    bool asleep() const { return ServiceChecks::asleep(service); }
    bool countedDown(const QList<int>& expected) const
    {
        return ServiceChecks::countedDown(counted, expected);
    }

    QTemporaryDir dir;
    FakePlatform p;
    LaunchService service;
    QSignalSpy armed{&service, &LaunchService::armed};
    QSignalSpy counted{&service, &LaunchService::counted};
    QSignalSpy cancelled{&service, &LaunchService::cancelled};
    QSignalSpy launched{&service, &LaunchService::launched};
};

} // namespace

class TestLaunchService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void launchesOnTheRealTimer_data();
    void launchesOnTheRealTimer();
    void endingStopsTheTimer_data();
    void endingStopsTheTimer();
    void asleepWhileNothingArmed();

private:
    SystemClock m_clock;
};

void TestLaunchService::launchesOnTheRealTimer_data()
{
    QTest::addColumn<QList<int>>("arms"); // one after the other, at once
    QTest::addColumn<QList<int>>("shown");

    QTest::newRow("2 s: two seconds shown, opened on the third tick")
        << QList<int>{2} << QList<int>{1, 0};
    QTest::newRow("armed again: the new count replaces the old")
        << QList<int>{86400, 1} << QList<int>{0};
}

void TestLaunchService::launchesOnTheRealTimer()
{
    QFETCH(QList<int>, arms);
    QFETCH(QList<int>, shown);
    Fixture f(m_clock);
    const QString tool = f.file(u"tool"_s, true);
    const QString notes = f.file(u"notes.txt"_s, false);
    const QString gone = f.dir.filePath(u"gone"_s);
    f.service.setRunPath(1, tool);
    f.service.setRunPath(2, gone);
    f.service.setRunPath(4, notes);
    for (int seconds : arms)
        f.service.arm(seconds);
    QCOMPARE(f.armed.size(), arms.size());
    QCOMPARE(f.armed.last().at(0).toInt(), arms.last());
    QVERIFY(f.tmrRun()->isActive());
    QCOMPARE(f.tmrRun()->timerType(), Qt::PreciseTimer);

    QTRY_COMPARE_WITH_TIMEOUT(f.launched.size(), 1, 5000);
    QCOMPARE(f.launched.at(0).at(0).toStringList(), QStringList{gone});
    QCOMPARE(f.p.shell.started.size(), 1);
    QCOMPARE(f.p.shell.started[0].program, tool);
    QCOMPARE(f.p.shell.started[0].workingDirectory, f.dir.path());
    QCOMPARE(f.p.shell.opened, QStringList{notes});
    QVERIFY(f.countedDown(shown));
    QVERIFY(!f.service.counting());
    QVERIFY(f.asleep());
    // The list stays for the next launch of this run.
    QCOMPARE(f.service.RunPath(1), tool);
}

void TestLaunchService::endingStopsTheTimer_data()
{
    QTest::addColumn<bool>("byUser"); // cancel(); else stop(), as the program leaves
    QTest::newRow("LblRun double-clicked") << true;
    QTest::newRow("the program leaving: no word of it") << false;
}

void TestLaunchService::endingStopsTheTimer()
{
    QFETCH(bool, byUser);
    Fixture f(m_clock);
    const QString tool = f.file(u"tool"_s, true);
    f.service.setRunPath(1, tool);
    f.service.arm(5);
    QTRY_VERIFY_WITH_TIMEOUT(!f.counted.isEmpty(), 2500);
    if (byUser)
        f.service.cancel();
    else
        f.service.stop();
    QCOMPARE(f.cancelled.size(), byUser ? 1 : 0);
    QVERIFY(!f.service.counting());
    QVERIFY(f.asleep());
    QVERIFY(f.launched.isEmpty());
    QVERIFY(f.p.shell.started.isEmpty());
    QCOMPARE(f.service.RunPath(1), tool);
}

void TestLaunchService::asleepWhileNothingArmed()
{
    FakeClock clock;
    Fixture f(clock);
    QVERIFY(f.tmrRun());
    QVERIFY(f.asleep());
    // A list alone arms nothing.
    f.service.setRunPath(1, f.file(u"tool"_s, true));
    QVERIFY(f.asleep());

    f.service.arm(0);
    QVERIFY(!f.asleep());
    clock.advance(1000);
    f.service.tick();
    QCOMPARE(f.launched.size(), 1);
    QCOMPARE(f.p.shell.started.size(), 1);
    QVERIFY(f.asleep());
    // A tick that still comes opens nothing twice.
    clock.advance(1000);
    f.service.tick();
    QCOMPARE(f.launched.size(), 1);
    QCOMPARE(f.p.shell.started.size(), 1);
    QVERIFY(f.asleep());
}

QTEST_GUILESS_MAIN(TestLaunchService)
#include "tst_launchservice.moc"
