// One program per settings store: a second start reaches the first and asks
// it to show itself, however it reaches the store (a linked folder, another
// runtime folder or none); a lock left by a dead process does not block a
// start. Commands travel the same channel and come back with the handler's
// answer; an oversized or malformed message is refused and logged, never
// acted on. Held connections, a removed socket and a failed accept leave
// the channel answering.

#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <future>
#include <memory>
#include <vector>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {
const QByteArray kStatus = QByteArrayLiteral(R"({"command":"status","json":false})");

// Sends as `lantoshut --status` does, blocking in another thread while this
// one serves the channel from its event loop.
std::optional<QByteArray> sendServing(const SingleInstance& sender,
                                      const QByteArray& command = kStatus)
{
    auto answer =
        std::async(std::launch::async, [&sender, command] { return sender.send(command, 5000); });
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(5);
    return answer.get();
}

void answerArmed(SingleInstance& running)
{
    running.setCommandHandler([](const QByteArray&) { return QByteArrayLiteral("0\narmed\n"); });
}
} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondStartAsksFirstToShow();
    void lockOfDeadProcessIsTakenOver();
    void storesApartRunApart();
    void commandGetsAnswer();
    void noProgramNoAnswer();
    void slowAnswerIsTold();
    void badMessagesAreRefused_data();
    void badMessagesAreRefused();
    void oneInstanceHoweverTheStoreIsReached_data();
    void oneInstanceHoweverTheStoreIsReached();
    void heldConnectionsDoNotSilenceTheChannel();
    void silentPeersAreDropped_data();
    void silentPeersAreDropped();
    void listensAgainAfterServerFault_data();
    void listensAgainAfterServerFault();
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
    const QString store = dir.filePath(QStringLiteral("registry.sqlite3"));
    // The lock lives beside the store.
    QFile lock(store + QStringLiteral(".lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // What QLockFile writes: pid, program name, host. No process has this pid.
    lock.write("2147483000\nlantoshut\n\n");
    lock.close();

    SingleInstance instance(store, dir.filePath(QStringLiteral("runtime")));
    QVERIFY(instance.claim());
}

void TestSingleInstance::storesApartRunApart()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a/registry.sqlite3"));
    const QString b = dir.filePath(QStringLiteral("b/registry.sqlite3"));
    QVERIFY(singleInstanceKey(a) != singleInstanceKey(b));
    SingleInstance first(a, dir.path());
    SingleInstance second(b, dir.path());
    QVERIFY(first.claim());
    QVERIFY(second.claim());
    QVERIFY(first.socketPath() != second.socketPath());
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

void TestSingleInstance::slowAnswerIsTold()
{
    // A program that took the command but answers late has it: the sender
    // must say so, never take it for an absent program (which would start
    // a second one and send the command again).
    QTemporaryDir dir;
    SingleInstance running(QStringLiteral("k"), dir.path());
    QVERIFY(running.claim());
    int handled = 0;
    running.setCommandHandler([&handled](const QByteArray&) {
        ++handled;
        QThread::msleep(600);
        return QByteArrayLiteral("0\narmed\n");
    });
    const SingleInstance sender(QStringLiteral("k"), dir.path());
    auto delivery = std::async(std::launch::async, [&sender] {
        return sender.deliver(QByteArrayLiteral(R"({"command":"cancel"})"), 200);
    });
    while (delivery.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(5);
    QCOMPARE(delivery.get().outcome, SingleInstance::Delivery::Outcome::Unanswered);
    QCOMPARE(handled, 1);

    QTemporaryDir empty;
    const SingleInstance nobody(QStringLiteral("k"), empty.path());
    QCOMPARE(nobody.deliver(QByteArrayLiteral(R"({"command":"cancel"})"), 200).outcome,
             SingleInstance::Delivery::Outcome::NotReached);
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

void TestSingleInstance::oneInstanceHoweverTheStoreIsReached_data()
{
    // The first start's store path and runtime folder, the second's;
    // relative to a temporary folder holding real/ and link -> real.
    QTest::addColumn<QString>("firstStore");
    QTest::addColumn<QString>("firstRuntime");
    QTest::addColumn<QString>("secondStore");
    QTest::addColumn<QString>("secondRuntime");
    const QString store = QStringLiteral("real/lantoshut/registry.sqlite3");
    const QString linked = QStringLiteral("link/lantoshut/registry.sqlite3");
    const QString run = QStringLiteral("run1");
    QTest::newRow("config folder through a symbolic link") << store << run << linked << run;
    QTest::newRow("linked the other way round") << linked << run << store << run;
    QTest::newRow("dot-dot in the path")
        << store << run << QStringLiteral("real/lantoshut/../lantoshut/registry.sqlite3") << run;
    QTest::newRow("another runtime folder") << store << run << store << QStringLiteral("run2");
    QTest::newRow("no runtime folder for the second") << store << run << linked << QString();
    QTest::newRow("no runtime folder for the first") << linked << QString() << store << run;
}

void TestSingleInstance::oneInstanceHoweverTheStoreIsReached()
{
    QFETCH(QString, firstStore);
    QFETCH(QString, firstRuntime);
    QFETCH(QString, secondStore);
    QFETCH(QString, secondRuntime);
    if (QSysInfo::productType() == QLatin1String("windows"))
        QSKIP("The Windows settings are the registry: no store file, no folder links");

    QTemporaryDir dir;
    // The store folder is there; the store file is not made yet, as at a
    // first start.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("real/lantoshut")));
    QVERIFY(
        QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("link"))));
    auto runtime = [&dir](const QString& name) {
        return name.isEmpty() ? QString() : dir.filePath(name);
    };

    SingleInstance first(dir.filePath(firstStore), runtime(firstRuntime));
    QVERIFY(first.claim());
    answerArmed(first);
    QVERIFY(
        QFileInfo::exists(dir.filePath(QStringLiteral("real/lantoshut/registry.sqlite3.lock"))));
    QSignalSpy shows(&first, &SingleInstance::showRequested);

    SingleInstance second(dir.filePath(secondStore), runtime(secondRuntime));
    QVERIFY(!second.claim());
    QTRY_COMPARE(shows.count(), 1);
    // The command line reaches the same program.
    const std::optional<QByteArray> reply = sendServing(second);
    QVERIFY(reply);
    QCOMPARE(*reply, QByteArrayLiteral("0\narmed\n"));
}

void TestSingleInstance::heldConnectionsDoNotSilenceTheChannel()
{
    if (QSysInfo::productType() == QLatin1String("windows"))
        QSKIP("Hundreds of pipe clients in one process are not run under Wine here");
    QTemporaryDir dir;
    SingleInstance running(dir.filePath(QStringLiteral("registry.sqlite3")), dir.path());
    // Only the cap can help here: no holder is dropped for its silence.
    running.setLineTimeoutMs(120000);
    QVERIFY(running.claim());
    answerArmed(running);

    // Far more holders than the cap, each connected and silent.
    constexpr int holders = 5 * SingleInstance::kMaxPeers;
    std::vector<std::unique_ptr<QLocalSocket>> held;
    for (int i = 0; i < holders; ++i) {
        held.push_back(std::make_unique<QLocalSocket>());
        held.back()->connectToServer(running.socketPath());
    }
    auto count = [&held](QLocalSocket::LocalSocketState state) {
        return static_cast<int>(std::count_if(
            held.begin(), held.end(), [state](const auto& s) { return s->state() == state; }));
    };
    // Every holder was taken in, and all but the newest kMaxPeers were let go.
    QTRY_COMPARE_WITH_TIMEOUT(count(QLocalSocket::UnconnectedState),
                              holders - SingleInstance::kMaxPeers, 20000);
    QCOMPARE(count(QLocalSocket::ConnectedState), SingleInstance::kMaxPeers);

    const SingleInstance sender(dir.filePath(QStringLiteral("registry.sqlite3")), dir.path());
    for (int i = 0; i < 3; ++i) {
        const std::optional<QByteArray> reply = sendServing(sender);
        QVERIFY2(reply, "a command got no answer while connections were held");
        QCOMPARE(*reply, QByteArrayLiteral("0\narmed\n"));
    }
    QVERIFY(running.isListening());
}

void TestSingleInstance::silentPeersAreDropped_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("half a line") << QByteArray(R"(command {"command":)");
}

void TestSingleInstance::silentPeersAreDropped()
{
    QFETCH(QByteArray, sent);
    QTemporaryDir dir;
    SingleInstance running(dir.filePath(QStringLiteral("registry.sqlite3")), dir.path());
    running.setLineTimeoutMs(200);
    QVERIFY(running.claim());
    int handled = 0;
    running.setCommandHandler([&handled](const QByteArray&) {
        ++handled;
        return QByteArrayLiteral("0\n");
    });

    QLocalSocket peer;
    peer.connectToServer(running.reachablePath());
    QVERIFY(peer.waitForConnected(1000));
    peer.write(sent);
    QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(peer.readAll(), QByteArray());
    QCOMPARE(handled, 0);
}

namespace {
enum class Fault { RemoveSocket, RemoveFolder, NoFileForAccept };
}
Q_DECLARE_METATYPE(Fault)

void TestSingleInstance::listensAgainAfterServerFault_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("socket file removed") << Fault::RemoveSocket;
    QTest::newRow("socket folder removed") << Fault::RemoveFolder;
    QTest::newRow("accept fails for want of open files") << Fault::NoFileForAccept;
}

void TestSingleInstance::listensAgainAfterServerFault()
{
    QFETCH(Fault, fault);
    if (QSysInfo::productType() == QLatin1String("windows"))
        QSKIP("A Windows pipe has no file to remove, and its server does not close itself");

    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("registry.sqlite3"));
    SingleInstance running(store, dir.filePath(QStringLiteral("runtime")));
    QVERIFY(running.claim());
    answerArmed(running);
    const SingleInstance sender(store, dir.filePath(QStringLiteral("runtime")));
    QVERIFY(sendServing(sender));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("stopped listening")));
    switch (fault) {
    case Fault::RemoveSocket:
        QVERIFY(QFile::remove(running.socketPath()));
        break;
    case Fault::RemoveFolder:
        QVERIFY(QDir(QFileInfo(running.socketPath()).absolutePath()).removeRecursively());
        break;
    case Fault::NoFileForAccept: {
#ifdef Q_OS_LINUX
        // A peer connects while every file this process may open is in
        // use: the accept fails, and the server closes itself.
        QLocalSocket peer;
        peer.connectToServer(running.socketPath());
        QVERIFY(peer.waitForConnected(1000));
        rlimit before{};
        QVERIFY(getrlimit(RLIMIT_NOFILE, &before) == 0);
        int highest = 0;
        const auto fds =
            QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
        for (const QString& fd : fds)
            highest = std::max(highest, fd.toInt());
        rlimit tight = before;
        tight.rlim_cur = static_cast<rlim_t>(highest) + 8;
        QVERIFY(setrlimit(RLIMIT_NOFILE, &tight) == 0);
        std::vector<int> fillers;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            fillers.push_back(fd);
        // The server's turn, with no file to spare: the closed server
        // hangs up on the peer it could not take in.
        QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
        for (const int fd : fillers)
            ::close(fd);
        QVERIFY(setrlimit(RLIMIT_NOFILE, &before) == 0);
#else
        QSKIP("Open-file limits are a Linux matter here");
#endif
        break;
    }
    }
    // Listening again within a moment, or after the retry.
    QTRY_VERIFY_WITH_TIMEOUT(running.isListening() && QFileInfo::exists(running.socketPath()),
                             5000);
    std::optional<QByteArray> reply;
    QTRY_VERIFY_WITH_TIMEOUT((reply = sendServing(sender)).has_value(), 5000);
    QCOMPARE(*reply, QByteArrayLiteral("0\narmed\n"));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
