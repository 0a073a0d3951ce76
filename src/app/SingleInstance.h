#pragma once

#include <QLockFile>
#include <QObject>

#include <memory>

class QLocalServer;

// One running program per settings store: a second start asks the running
// one to show its main window and leaves, so two sets of timers never run.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // key names the settings store; runtimeDir holds the lock and the socket.
    SingleInstance(const QString& key, const QString& runtimeDir, QObject* parent = nullptr);
    ~SingleInstance() override;

    // true: this process is the one that runs. false: another already runs
    // and has been asked to show itself (or could not be reached).
    bool claim();

    QString socketPath() const { return m_socketPath; }

Q_SIGNALS:
    void showRequested();

private:
    bool askRunningToShow();

    QString m_socketPath;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
};

// The key for a store file: a short hash of its absolute path.
QString singleInstanceKey(const QString& storePath);
