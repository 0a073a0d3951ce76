#include "DaytimeServer.h"
#include "RecordingSystemTime.h"
#include "nettime/TimeSync.h"
#include "nettime/texts.h"

#include <QSignalSpy>
#include <QTest>

using Behaviour = DaytimeServer::Behaviour;

// The time check against servers this test runs on 127.0.0.1, with the
// dialog's timers replaced by calls to passTick() and closeTick().
class TestTimeSync : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void healthyReplySetsTheReportedInstant_data();
    void healthyReplySetsTheReportedInstant();
    void onlyTheFirstHealthyReplyIsUsed();
    void unhealthyAndUnreadableRepliesAreIgnored();
    void failedConnectionDoesNotStopLaterServers();
    void noServerGivesUpAtTheEleventhTick();
    void lateReplyAfterFailureStillSetsTheClock();
    void refusedChangeIsAFailure();
    void refusalIsToldInChinese_data();
    void refusalIsToldInChinese();
    void tricklingServerIsDroppedAtTheNextPass();

private:
    struct Fixture {
        RecordingSystemTime systemTime;
        TimeSync sync{systemTime};
        QSignalSpy status{&sync, &TimeSync::statusChanged};
        QSignalSpy closing{&sync, &TimeSync::closeCountdownStarted};
        QSignalSpy stopped{&sync, &TimeSync::passesStopped};
        QSignalSpy clockSet{&sync, &TimeSync::clockSet};

        QString lastStatus() const
        {
            return status.isEmpty() ? QString() : status.last().at(0).toString();
        }
    };
};

static QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

void TestTimeSync::healthyReplySetsTheReportedInstant_data()
{
    QTest::addColumn<int>("behaviour");
    QTest::newRow("whole reply") << int(Behaviour::Reply);
    QTest::newRow("reply in two parts") << int(Behaviour::Split);
    QTest::newRow("reply and a megabyte more") << int(Behaviour::Flood);
}

void TestTimeSync::healthyReplySetsTheReportedInstant()
{
    QFETCH(int, behaviour);
    DaytimeServer silent(Behaviour::Silent);
    DaytimeServer closing(Behaviour::CloseAtOnce);
    DaytimeServer good(Behaviour(behaviour), DaytimeServer::reply("09-06-18", "20:15:00"));
    Fixture f;

    f.sync.start({DaytimeServer::refusing(), silent.address(), closing.address(), good.address()});
    QCOMPARE(f.lastStatus(), NetTimeText::Trying);
    QVERIFY(f.systemTime.instants.isEmpty()); // nothing is dialled before the first tick

    f.sync.passTick();
    QTRY_COMPARE(f.lastStatus(), NetTimeText::Done);
    // The server's own instant, in UTC: on a machine eight hours east of
    // UTC this shows as 2009-06-19 04:15:00.
    QCOMPARE(f.systemTime.instants, QList<QDateTime>{utc(2009, 6, 18, 20, 15, 0)});
    QCOMPARE(f.sync.tag(), QStringLiteral("ok"));
    QCOMPARE(f.stopped.size(), 1);
    QCOMPARE(f.clockSet.size(), 1);
    QCOMPARE(f.closing.size(), 1);
    QCOMPARE(f.sync.passesLeft(), TimeSync::Passes - 1);
}

void TestTimeSync::onlyTheFirstHealthyReplyIsUsed()
{
    DaytimeServer first(Behaviour::Reply, DaytimeServer::reply("10-01-05", "03:00:00"));
    DaytimeServer second(Behaviour::Reply, DaytimeServer::reply("10-01-05", "03:00:01"));
    Fixture f;
    f.systemTime.hold = true; // both replies are in before the system answers

    f.sync.start({first.address(), second.address()});
    f.sync.passTick();
    QTRY_COMPARE(second.connections(), 1);
    QTRY_COMPARE(f.systemTime.instants.size(), 1);
    const QDateTime taken = f.systemTime.instants.first();
    QVERIFY(taken == utc(2010, 1, 5, 3, 0, 0) || taken == utc(2010, 1, 5, 3, 0, 1));

    f.sync.passTick(); // the pass timer has been told to stop; a stray tick does nothing
    QTest::qWait(100);
    f.systemTime.answer();
    QTRY_COMPARE(f.lastStatus(), NetTimeText::Done);
    QCOMPARE(f.systemTime.instants.size(), 1);
    QCOMPARE(first.connections(), 1);
}

void TestTimeSync::unhealthyAndUnreadableRepliesAreIgnored()
{
    DaytimeServer sick1(Behaviour::Reply, DaytimeServer::reply("09-06-18", "20:15:00", '1'));
    DaytimeServer sick2(Behaviour::Reply, DaytimeServer::reply("09-06-18", "20:15:00", '2'));
    DaytimeServer nonsense(Behaviour::Reply, DaytimeServer::reply("09-13-45", "20:15:00"));
    DaytimeServer shortReply(Behaviour::Reply, QByteArray("\n55000 09-06-18 20:15:00"));
    DaytimeServer late(Behaviour::Reply, DaytimeServer::reply("11-11-11", "11:11:11"), 2);
    Fixture f;

    f.sync.start({sick1.address(), sick2.address(), nonsense.address(), shortReply.address(),
                  late.address()});
    f.sync.passTick();
    QTRY_COMPARE(late.connections(), 1);
    QTRY_COMPARE(nonsense.connections(), 1);
    QTest::qWait(200); // every reply of this pass has arrived
    QVERIFY(f.systemTime.instants.isEmpty());
    QVERIFY(f.sync.tag().isEmpty());
    QCOMPARE(f.lastStatus(), NetTimeText::Trying);

    // The unreadable reply did not use up the dialog: the next good one counts.
    f.sync.passTick();
    QTRY_COMPARE(f.systemTime.instants, QList<QDateTime>{utc(2011, 11, 11, 11, 11, 11)});
}

void TestTimeSync::failedConnectionDoesNotStopLaterServers()
{
    DaytimeServer good(Behaviour::Reply, DaytimeServer::reply("12-03-04", "05:06:07"), 2);
    Fixture f;

    f.sync.start({DaytimeServer::refusing(), DaytimeServer::refusing(), good.address()});
    f.sync.passTick();
    QTRY_COMPARE(good.connections(), 1);
    QTest::qWait(100); // the refusals are in
    f.sync.passTick();
    QTRY_COMPARE(f.systemTime.instants, QList<QDateTime>{utc(2012, 3, 4, 5, 6, 7)});
}

void TestTimeSync::noServerGivesUpAtTheEleventhTick()
{
    DaytimeServer silent(Behaviour::Silent);
    DaytimeServer closing(Behaviour::CloseAtOnce);
    DaytimeServer sick(Behaviour::Reply, DaytimeServer::reply("09-06-18", "20:15:00", '1'));
    Fixture f;

    f.sync.start({DaytimeServer::refusing(), silent.address(), closing.address(), sick.address()});
    for (int tick = 1; tick <= 10; ++tick) {
        f.sync.passTick();
        QTRY_COMPARE(silent.connections(), tick); // every pass dials every server
        QCOMPARE(f.lastStatus(), NetTimeText::Trying);
    }
    QCOMPARE(f.closing.size(), 0);

    f.sync.passTick(); // the eleventh
    QCOMPARE(f.lastStatus(), NetTimeText::Failed);
    QCOMPARE(f.closing.size(), 1);
    QCOMPARE(f.sync.passesLeft(), TimeSync::ExtraPasses);

    // The dialog closes at the fourth tick of the close countdown.
    QCOMPARE(f.sync.closeTick(), false);
    QCOMPARE(f.sync.closeTick(), false);
    QCOMPARE(f.sync.closeTick(), false);
    QCOMPARE(f.sync.closeTick(), true);
    QVERIFY(f.systemTime.instants.isEmpty());
}

void TestTimeSync::lateReplyAfterFailureStillSetsTheClock()
{
    // Not ready during the ten passes, answering at the first extra pass.
    DaytimeServer late(Behaviour::Reply, DaytimeServer::reply("13-05-06", "07:08:09"), 11);
    Fixture f;

    f.sync.start({late.address()});
    for (int tick = 1; tick <= 10; ++tick) {
        f.sync.passTick();
        QTRY_COMPARE(late.connections(), tick);
    }
    f.sync.passTick();
    QCOMPARE(f.lastStatus(), NetTimeText::Failed);
    QCOMPARE(f.sync.closeTick(), false);

    f.sync.passTick();
    QTRY_COMPARE(f.lastStatus(), NetTimeText::Done);
    QCOMPARE(f.systemTime.instants, QList<QDateTime>{utc(2013, 5, 6, 7, 8, 9)});
    // The close countdown goes on from where it was.
    QCOMPARE(f.closing.size(), 1);
    QCOMPARE(f.sync.closeTicksLeft(), TimeSync::CloseTicks - 1);
}

void TestTimeSync::refusedChangeIsAFailure()
{
    DaytimeServer good(Behaviour::Reply, DaytimeServer::reply("09-06-18", "20:15:00"));
    DaytimeServer alsoGood(Behaviour::Reply, DaytimeServer::reply("09-06-18", "20:15:00"));
    Fixture f;
    f.systemTime.refusal = QStringLiteral("Automatic time synchronization is enabled");

    f.sync.start({good.address(), alsoGood.address()});
    f.sync.passTick();
    QTRY_COMPARE(f.lastStatus(), NetTimeText::Refused +
                                     QStringLiteral("Automatic time synchronization is enabled"));
    QCOMPARE(f.lastStatus(),
             QStringLiteral("网络校时失败: Automatic time synchronization is enabled"));
    QCOMPARE(f.clockSet.size(), 0);
    QCOMPARE(f.stopped.size(), 1);
    QCOMPARE(f.closing.size(), 1);

    // Nothing more is tried.
    f.sync.passTick();
    QTest::qWait(100);
    QCOMPARE(f.systemTime.instants.size(), 1);
    QCOMPARE(good.connections(), 1);
}

void TestTimeSync::refusalIsToldInChinese_data()
{
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<QString>("systemWords");
    QTest::addColumn<QString>("shown");
    const QString auth = QStringLiteral("Interactive authentication required.");
    QTest::newRow("no right") << Refusal::NotAllowed << auth << NetTimeText::NotAllowed;
    QTest::newRow("no service") << Refusal::NoService << QStringLiteral("The name is not activatable")
                                << NetTimeText::NoService;
    QTest::newRow("no answer") << Refusal::NoAnswer << QStringLiteral("Did not receive a reply")
                               << NetTimeText::NoAnswer;
    // Only words we have none of our own for are kept, on one line.
    QTest::newRow("other") << Refusal::Failed << QStringLiteral("Automatic time\nsync is on")
                           << QStringLiteral("Automatic time sync is on");
}

void TestTimeSync::refusalIsToldInChinese()
{
    QFETCH(Refusal, refusal);
    QFETCH(QString, systemWords);
    QFETCH(QString, shown);
    QCOMPARE(TimeSync::refusalText({false, systemWords, refusal}), shown);
}

void TestTimeSync::tricklingServerIsDroppedAtTheNextPass()
{
    DaytimeServer slow(Behaviour::Trickle, DaytimeServer::reply("09-06-18", "20:15:00"));
    Fixture f;

    f.sync.start({slow.address()});
    f.sync.passTick();
    QTRY_COMPARE(slow.connections(), 1);
    QTest::qWait(300); // a few bytes have come in
    f.sync.passTick();
    QTRY_COMPARE(slow.connections(), 2);
    QTRY_COMPARE(slow.droppedByClient(), 1);
    QVERIFY(f.systemTime.instants.isEmpty());
}

QTEST_GUILESS_MAIN(TestTimeSync)
#include "tst_timesync.moc"
