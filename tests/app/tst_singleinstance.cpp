// One program per settings store: a second start reaches the first and asks
// it to show itself; a lock left by a dead process does not block a start.
// Commands travel the same channel and come back with the handler's answer;
// an oversized or malformed message is refused and logged, never acted on.

#include "app/SingleInstance.h"

#include <QFile>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondStartAsksFirstToShow();
    void lockOfDeadProcessIsTakenOver();
    void storesApartRunApart();
    void commandGetsAnswer();
    void noProgramNoAnswer();
    void badMessagesAreRefused_data();
    void badMessagesAreRefused();
};

void TestSingleInstance::secondStartAsksFirstToShow()
{
    QTemporaryDir dir;
    SingleInstance first(QStringLiteral("k"), dir.path());
    QVERIFY(first.claim());
    QSignalSpy shows(&first, &SingleInstance::showRequested);

    if (QSysInfo::productType() == QLatin1String("windows"))
        QSKIP("Both ends share one thread here, and a Windows pipe drops what a client wrote "
              "once it has closed; between two programs the first reads it in time");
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

void TestSingleInstance::commandGetsAnswer()
{
    QTemporaryDir dir;
    SingleInstance running(QStringLiteral("k"), dir.path());
    QVERIFY(running.claim());
    QByteArrayList received;
    running.setCommandHandler([&received](const QByteArray& command) {
        received << command;
        return QByteArrayLiteral("0\narmed\n");
    });

    // The sender blocks, as `lantoshut --status` does, while the running
    // program answers from its event loop.
    const SingleInstance sender(QStringLiteral("k"), dir.path());
    auto answer = std::async(std::launch::async, [&sender] {
        return sender.send(QByteArrayLiteral(R"({"command":"status","json":false})"), 5000);
    });
    QTRY_VERIFY(answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    const std::optional<QByteArray> reply = answer.get();
    QVERIFY(reply);
    QCOMPARE(*reply, QByteArrayLiteral("0\narmed\n"));
    QCOMPARE(received, QByteArrayList{QByteArrayLiteral(R"({"command":"status","json":false})")});
}

void TestSingleInstance::noProgramNoAnswer()
{
    QTemporaryDir dir;
    const SingleInstance sender(QStringLiteral("k"), dir.path());
    QVERIFY(!sender.send(QByteArrayLiteral(R"({"command":"cancel"})"), 1000));
}

void TestSingleInstance::badMessagesAreRefused_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("logged");
    QTest::newRow("oversized, no end of line")
        << QByteArray(SingleInstance::kMaxMessageBytes + 10, 'x') << QByteArray("more than");
    QTest::newRow("oversized command")
        << QByteArray("command " + QByteArray(SingleInstance::kMaxMessageBytes, 'x') + '\n')
        << QByteArray("more than");
    QTest::newRow("not a request") << QByteArray("poweroff\n") << QByteArray("malformed");
    QTest::newRow("show with more") << QByteArray("show please\n") << QByteArray("malformed");
}

void TestSingleInstance::badMessagesAreRefused()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, logged);

    QTemporaryDir dir;
    SingleInstance running(QStringLiteral("k"), dir.path());
    QVERIFY(running.claim());
    int handled = 0;
    running.setCommandHandler([&handled](const QByteArray&) {
        ++handled;
        return QByteArrayLiteral("0\n");
    });
    QSignalSpy shows(&running, &SingleInstance::showRequested);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString::fromLatin1(logged)));
    QLocalSocket peer;
    peer.connectToServer(running.socketPath());
    QVERIFY(peer.waitForConnected(1000));
    peer.write(message);
    // Refused: the program hangs up without an answer.
    QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(peer.readAll(), QByteArray());
    QCOMPARE(handled, 0);
    QCOMPARE(shows.count(), 0);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
