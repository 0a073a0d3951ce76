// One program per settings store: a second start reaches the first and asks
// it to show itself; a lock left by a dead process does not block a start.

#include "app/SingleInstance.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondStartAsksFirstToShow();
    void lockOfDeadProcessIsTakenOver();
    void storesApartRunApart();
};

void TestSingleInstance::secondStartAsksFirstToShow()
{
    QTemporaryDir dir;
    SingleInstance first(QStringLiteral("k"), dir.path());
    QVERIFY(first.claim());
    QSignalSpy shows(&first, &SingleInstance::showRequested);

    SingleInstance second(QStringLiteral("k"), dir.path());
    QVERIFY(!second.claim());
    QTRY_COMPARE(shows.count(), 1);
}

void TestSingleInstance::lockOfDeadProcessIsTakenOver()
{
    QTemporaryDir dir;
    QFile lock(dir.filePath(QStringLiteral("lantoshut-k.lock")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // What QLockFile writes: pid, program name, host. No process has this pid.
    lock.write("2147483000\nlantoshut\n\n");
    lock.close();

    SingleInstance instance(QStringLiteral("k"), dir.path());
    QVERIFY(instance.claim());
}

void TestSingleInstance::storesApartRunApart()
{
    QTemporaryDir dir;
    QVERIFY(singleInstanceKey(QStringLiteral("/a/registry.sqlite3")) !=
            singleInstanceKey(QStringLiteral("/b/registry.sqlite3")));
    SingleInstance a(singleInstanceKey(QStringLiteral("/a/registry.sqlite3")), dir.path());
    SingleInstance b(singleInstanceKey(QStringLiteral("/b/registry.sqlite3")), dir.path());
    QVERIFY(a.claim());
    QVERIFY(b.claim());
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
