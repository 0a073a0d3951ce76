#pragma once

#include "platform/Hotkeys.h"

#include <QDBusConnection>
#include <QHash>
#include <QMap>
#include <QString>

class QDBusMessage;

// Hotkeys through the desktop portal's global shortcuts, for Wayland
// desktops, where no program may grab keys itself. The program opens one
// portal session and binds every held id as one shortcut, with the
// combination as the preferred trigger; the desktop decides the rest (it
// may ask the user to confirm, or let the user pick other keys) and
// reports each press as Activated.
//
// Registrations that come one after another (start-up registers up to
// eight) are bound together once the program is back in its event loop,
// so the desktop asks at most once per change.
class PortalHotkeys final : public Hotkeys {
    Q_OBJECT
public:
    // descriptions: what each id does, shown by the desktop next to the
    // shortcut.
    PortalHotkeys(const QDBusConnection& bus, QHash<int, QString> descriptions,
                  QObject* parent = nullptr);
    ~PortalHotkeys() override;

    // Whether the session bus offers the portal's global shortcuts; waits at
    // most timeoutMs (the portal may have to be started first).
    static bool offered(const QDBusConnection& bus, int timeoutMs);

    // The trigger text the portal takes for a combination ("CTRL+1",
    // "LOGO+a"), empty when the key has no name.
    static QString trigger(std::uint32_t modifiers, int key);

    // True when the combination has a name and no other id holds it; the
    // desktop may still refuse or change it.
    bool registerHotkey(int id, std::uint32_t modifiers, int key) override;
    void unregisterHotkey(int id) override;

    // The portal session once it is open, for the tests.
    QString sessionPath() const { return m_session; }

private Q_SLOTS:
    void onResponse(const QDBusMessage& message);
    void onActivated(const QDBusMessage& message);

private:
    enum class Request { Session, Bind };
    QString newToken();
    // The object path the portal will answer a request with this token on.
    QString requestPath(const QString& token) const;
    void listenFor(const QString& path, Request kind);
    void createSession();
    void bindSoon();
    void bind();

    QDBusConnection m_bus;
    QHash<int, QString> m_descriptions;
    // id → trigger of what is held now.
    QMap<int, QString> m_held;
    QString m_session;
    bool m_sessionAsked = false;
    bool m_bindPending = false;
    // Request paths awaiting their Response.
    QHash<QString, Request> m_requests;
    int m_tokens = 0;
};
