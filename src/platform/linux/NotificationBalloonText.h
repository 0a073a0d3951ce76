#pragma once

#include "platform/BalloonText.h"

#include <QDBusConnection>
#include <QObject>

#include <optional>
#include <vector>

class QDBusPendingCall;

// The tray icon's balloons on a Linux desktop. Where the session has a
// StatusNotifier host, Qt's tray icon lives on the session bus and hands
// each balloon to the freedesktop notification server as the body of a
// Notify call, as it is; a server that lists "body-markup" reads that body
// as markup. There the body is escaped. Everywhere else it stays as it is:
// Qt's own balloon on an XEmbed tray shows plain text, and so does a server
// without markup, which would show "&lt;" to the user.
//
// Qt chooses where its tray icon lives once, when the program makes its
// first one, by asking the StatusNotifier watcher whether a host is there;
// so is this asked once, when the program starts, in the background. The
// notification server's capabilities are asked for each balloon, since the
// server may have been replaced since the last one; balloons are rare.
class NotificationBalloonText final : public QObject, public BalloonText {
    Q_OBJECT
public:
    // How long a question may go unanswered. The server may first have to be
    // started by the bus, as it is for the Notify call itself.
    static constexpr int kTimeoutMs = 2000;

    explicit NotificationBalloonText(const QDBusConnection& bus, int timeoutMs = kTimeoutMs,
                                     QObject* parent = nullptr);

    void prepare(const QString& text, Ready ready) override;

    // The body that shows `text` letter for letter on a server that reads
    // markup, or on one that does not. Line breaks stay as they are: the
    // servers that read markup keep them as line breaks, while a "<br>"
    // would be refused by those whose markup has no such tag.
    static QString body(const QString& text, bool serverReadsMarkup);
    // Asks the notification server on `bus` whether it reads markup and
    // hands `ready` the body for it (escaped also when it does not answer);
    // the answer is dropped when `owner` goes. Where the bus has no server
    // at all, `noServer` is called instead, when there is one.
    static void bodyForServer(const QDBusConnection& bus, int timeoutMs, QObject* owner,
                              const QString& text, Ready ready,
                              std::function<void()> noServer = {});

private:
    // Calls `then` with the reply, or with the error when none came in time;
    // the answer is dropped when `owner` goes.
    static void await(const QDBusPendingCall& call, QObject* owner,
                      std::function<void(const QDBusMessage&)> then);

    QDBusConnection m_bus;
    int m_timeoutMs;
    // Whether Qt's tray icon lives on the bus; unknown until the watcher
    // answered, and balloons wait for that meanwhile.
    std::optional<bool> m_trayOnBus;
    std::vector<std::function<void()>> m_waiting;
};
