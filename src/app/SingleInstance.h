#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QLocalServer;

// One running program per settings store: a second start asks the running
// one to show its main window and leaves, so two sets of timers never run.
// The same channel carries commands from the command line: one line
// "command <text>" in, the handler's answer back. The socket is the user's
// own (owner-only), and a message that is too long or not one of these two
// lines is refused and logged, never acted on.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // key names the settings store; runtimeDir holds the lock and the socket.
    SingleInstance(const QString& key, const QString& runtimeDir, QObject* parent = nullptr);
    ~SingleInstance() override;

    // true: this process is the one that runs. false: another already runs
    // and has been asked to show itself (or could not be reached); with
    // askToShow false it is left alone.
    bool claim(bool askToShow = true);

    // Answers the commands that reach the running program.
    using CommandHandler = std::function<QByteArray(const QByteArray& command)>;
    void setCommandHandler(CommandHandler handler) { m_handler = std::move(handler); }

    // Hands a command to the running program and returns its answer;
    // nothing when no program listens or it did not answer within timeoutMs.
    std::optional<QByteArray> send(const QByteArray& command, int timeoutMs) const;

    // The longest line the channel takes.
    static constexpr qsizetype kMaxMessageBytes = 16 * 1024;

    QString socketPath() const { return m_socketPath; }

Q_SIGNALS:
    void showRequested();

private:
    bool askRunningToShow();
    void serve(class QLocalSocket* socket);

    QString m_socketPath;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
    CommandHandler m_handler;
};

// The key for a store file: a short hash of its absolute path.
QString singleInstanceKey(const QString& storePath);
