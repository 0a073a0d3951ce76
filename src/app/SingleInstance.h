#pragma once

#include <QByteArray>
#include <QList>
#include <QLockFile>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QFileSystemWatcher;
class QLocalServer;
class QLocalSocket;
class QTemporaryDir;
class QTimer;

// Where the program of one settings store keeps its lock and its channel.
// The lock sits beside the store itself, so every way of reaching the store
// (a symbolic link to its folder, another runtime folder, no runtime folder
// at all) meets the same lock. The socket needs a short path and lives in
// the runtime folder; the running program writes where it listens into a
// small file beside the lock, so a start with another runtime folder still
// finds it. A store that is no file (the Windows registry) keeps all of it
// in the runtime folder, named by a hash of the store's name.
struct InstancePlace {
    QString lockPath;
    // Where the running program says it listens; empty for a store that is
    // no file.
    QString recordPath;
    // Where this process listens when it runs, and where it looks when the
    // record says nothing.
    QString socketPath;
};

// The store's path with every symbolic link resolved and "." and ".."
// gone. A store not made yet is named by its folder's resolved path (or
// the nearest folder above it that exists) and the rest of the path.
QString resolvedStorePath(const QString& storeLocation);

// The key for a store: a short hash of its resolved path (of its name as it
// stands for a store that is no file).
QString singleInstanceKey(const QString& storeLocation);

InstancePlace instancePlace(const QString& storeLocation, const QString& runtimeDir);

// One running program per settings store: a second start asks the running
// one to show its main window and leaves, so two sets of timers never run.
// The same channel carries commands from the command line: one line
// "command <text>" in, the handler's answer back. The socket is the user's
// own (owner-only), and a message that is too long or not one of these two
// lines is refused and logged, never acted on.
//
// Another program of the user can open connections and hold them, or remove
// the socket: the channel serves a bounded number of peers, drops a peer
// that does not send its line in time, and listens again whenever it stops
// listening, so a later command still gets its answer.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // storeLocation names the settings store; runtimeDir holds the socket
    // (and the lock of a store that is no file).
    SingleInstance(const QString& storeLocation, const QString& runtimeDir,
                   QObject* parent = nullptr);
    explicit SingleInstance(InstancePlace place, QObject* parent = nullptr);
    ~SingleInstance() override;

    // true: this process is the one that runs. false: another already runs
    // and has been asked to show itself (or could not be reached); with
    // askToShow false it is left alone.
    bool claim(bool askToShow = true);

    // Answers the commands that reach the running program.
    using CommandHandler = std::function<QByteArray(const QByteArray& command)>;
    void setCommandHandler(CommandHandler handler) { m_handler = std::move(handler); }

    // What became of a command handed to the running program.
    struct Delivery {
        enum class Outcome {
            NotReached, // no program listens: nothing was handed over
            Answered,   // carried out; answer holds what it said
            Unanswered, // handed over, but no answer came within the time: the
                        // program may still carry it out, so it must not be
                        // sent again
        };
        Outcome outcome = Outcome::NotReached;
        QByteArray answer;
    };
    Delivery deliver(const QByteArray& command, int timeoutMs) const;
    // The answer alone; nothing when the command was not answered.
    std::optional<QByteArray> send(const QByteArray& command, int timeoutMs) const;

    // The longest line the channel takes.
    static constexpr qsizetype kMaxMessageBytes = 16 * 1024;
    // Peers served at once. Far more than a person's commands ever need,
    // and few enough that a flood of connections cannot use up the
    // process's open files.
    static constexpr int kMaxPeers = 64;
    // How long a peer has to send its line once connected.
    static constexpr int kLineTimeoutMs = 2000;
    void setLineTimeoutMs(int ms) { m_lineTimeoutMs = ms; }

    // Where this process listens (or would listen).
    QString socketPath() const { return m_socketPath; }
    // Where a sender reaches the running program now.
    QString reachablePath() const;
    const InstancePlace& place() const { return m_place; }
    bool isListening() const;

Q_SIGNALS:
    void showRequested();

private:
    bool askRunningToShow();
    void takeConnections();
    void serve(QLocalSocket* socket);
    void forget(QLocalSocket* socket);
    void checkChannel();
    bool listen();
    void writeRecord();
    QString recordedPath() const;

    InstancePlace m_place;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_retry = nullptr;
    // The socket's identity when we bound it, to tell our socket from one
    // put in its place.
    QByteArray m_boundId;
    // A private folder for the socket when the runtime folder cannot hold
    // it.
    std::unique_ptr<QTemporaryDir> m_privateDir;
    // Peers that have not sent their line yet, oldest first.
    QList<QPointer<QLocalSocket>> m_waiting;
    CommandHandler m_handler;
    int m_lineTimeoutMs = kLineTimeoutMs;
    // Listening failed and has been told; the next success ends it.
    bool m_failing = false;
};
