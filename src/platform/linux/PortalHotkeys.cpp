#include "platform/linux/PortalHotkeys.h"

#include "platform/linux/X11KeyMap.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>

// X11 headers after Qt's: their macros clash with Qt names.
#include <X11/Xlib.h>

namespace {
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");
const QString kIdPrefix = QStringLiteral("hotkey-");

// One entry of the portal's a(sa{sv}) shortcut list.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcut& s)
{
    out.beginStructure();
    out << s.id << s.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcut& s)
{
    in.beginStructure();
    in >> s.id >> s.properties;
    in.endStructure();
    return in;
}
} // namespace

Q_DECLARE_METATYPE(PortalShortcut)

PortalHotkeys::PortalHotkeys(const QDBusConnection& bus, QHash<int, QString> descriptions,
                             QObject* parent)
    : Hotkeys(parent), m_bus(bus), m_descriptions(std::move(descriptions))
{
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    m_bus.connect(kPortal, kPortalPath, kShortcuts, QStringLiteral("Activated"), this,
                  SLOT(onActivated(QDBusMessage)));
}

PortalHotkeys::~PortalHotkeys()
{
    // The portal ends a session whose program has gone too; closing it
    // says so at once.
    if (!m_session.isEmpty())
        m_bus.call(
            QDBusMessage::createMethodCall(kPortal, m_session, kSession, QStringLiteral("Close")),
            QDBus::NoBlock);
}

bool PortalHotkeys::offered(const QDBusConnection& bus, int timeoutMs)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        kPortal, kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << kShortcuts << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, timeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

QString PortalHotkeys::trigger(std::uint32_t modifiers, int key)
{
    const std::uint32_t sym = X11KeyMap::keysym(key);
    const char* name = sym ? XKeysymToString(sym) : nullptr;
    if (!name)
        return {};
    // The portal reads the freedesktop shortcut notation: modifier words
    // and the key's keysym name, joined by "+".
    QStringList parts;
    if (modifiers & Control)
        parts << QStringLiteral("CTRL");
    if (modifiers & Alt)
        parts << QStringLiteral("ALT");
    if (modifiers & Shift)
        parts << QStringLiteral("SHIFT");
    if (modifiers & Win)
        parts << QStringLiteral("LOGO");
    parts << QString::fromLatin1(name);
    return parts.join(QLatin1Char('+'));
}

bool PortalHotkeys::registerHotkey(int id, std::uint32_t modifiers, int key)
{
    unregisterHotkey(id);
    const QString wanted = trigger(modifiers, key);
    if (wanted.isEmpty())
        return false;
    for (const QString& other : std::as_const(m_held)) {
        if (other == wanted)
            return false;
    }
    m_held.insert(id, wanted);
    if (m_session.isEmpty())
        createSession();
    else
        bindSoon();
    return true;
}

void PortalHotkeys::unregisterHotkey(int id)
{
    // The portal has no way to drop one shortcut; binding the others again
    // and no longer answering this one's presses comes to the same.
    if (m_held.remove(id) && !m_held.isEmpty() && !m_session.isEmpty())
        bindSoon();
}

QString PortalHotkeys::newToken()
{
    return QStringLiteral("lantoshut%1").arg(++m_tokens);
}

QString PortalHotkeys::requestPath(const QString& token) const
{
    // The portal names a request after the asker's unique bus name: ":1.42"
    // becomes "1_42".
    QString sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

void PortalHotkeys::listenFor(const QString& path, Request kind)
{
    if (m_requests.contains(path))
        return;
    m_requests.insert(path, kind);
    m_bus.connect(kPortal, path, kRequest, QStringLiteral("Response"), this,
                  SLOT(onResponse(QDBusMessage)));
}

void PortalHotkeys::createSession()
{
    if (m_sessionAsked)
        return;
    m_sessionAsked = true;
    const QString token = newToken();
    // Listen before asking: the answer may come before the call returns.
    listenFor(requestPath(token), Request::Session);
    QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPortalPath, kShortcuts,
                                                       QStringLiteral("CreateSession"));
    call << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("session_handle_token"), token}};
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        // An older portal may answer on a path of its own choosing.
        if (reply.isValid())
            listenFor(reply.value().path(), Request::Session);
        else
            m_sessionAsked = false; // no portal after all; the next change asks again
        w->deleteLater();
    });
}

void PortalHotkeys::bindSoon()
{
    if (m_bindPending)
        return;
    m_bindPending = true;
    QMetaObject::invokeMethod(this, &PortalHotkeys::bind, Qt::QueuedConnection);
}

void PortalHotkeys::bind()
{
    m_bindPending = false;
    if (m_session.isEmpty() || m_held.isEmpty())
        return;
    QList<PortalShortcut> shortcuts;
    for (auto it = m_held.constBegin(); it != m_held.constEnd(); ++it)
        shortcuts.append({kIdPrefix + QString::number(it.key()),
                          {{QStringLiteral("description"),
                            m_descriptions.value(it.key(), kIdPrefix + QString::number(it.key()))},
                           {QStringLiteral("preferred_trigger"), it.value()}}});
    const QString token = newToken();
    listenFor(requestPath(token), Request::Bind);
    QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPortalPath, kShortcuts,
                                                       QStringLiteral("BindShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(shortcuts)
         << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
    m_bus.asyncCall(call);
}

void PortalHotkeys::onResponse(const QDBusMessage& message)
{
    const auto kind = m_requests.constFind(message.path());
    if (kind == m_requests.constEnd())
        return;
    const Request request = *kind;
    m_requests.erase(kind);
    m_bus.disconnect(kPortal, message.path(), kRequest, QStringLiteral("Response"), this,
                     SLOT(onResponse(QDBusMessage)));
    const QVariantList args = message.arguments();
    if (request != Request::Session || args.size() < 2 || args.at(0).toUInt() != 0)
        return;
    // The results arrive as a{sv}; Qt hands them over still marshalled.
    const QVariantMap results = qdbus_cast<QVariantMap>(args.at(1));
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    m_session = handle.canConvert<QDBusObjectPath>() && handle.userType() != QMetaType::QString
                    ? handle.value<QDBusObjectPath>().path()
                    : handle.toString();
    if (!m_session.isEmpty())
        bindSoon();
}

void PortalHotkeys::onActivated(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.size() < 2 || m_session.isEmpty() ||
        args.at(0).value<QDBusObjectPath>().path() != m_session)
        return;
    const QString shortcut = args.at(1).toString();
    if (!shortcut.startsWith(kIdPrefix))
        return;
    bool ok = false;
    const int id = shortcut.mid(kIdPrefix.size()).toInt(&ok);
    if (ok && m_held.contains(id))
        Q_EMIT activated(id);
}
