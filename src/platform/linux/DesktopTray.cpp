#include "platform/NativePlatform.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>

#include <utility>

namespace {

// Receives the X11 plug-in's signal, which is named only at run time.
class XEmbedTrayWatch final : public QObject {
    Q_OBJECT
public:
    XEmbedTrayWatch(std::function<void()> changed, QObject* parent)
        : QObject(parent), m_changed(std::move(changed))
    {
    }

public Q_SLOTS:
    void trayWindowChanged() { m_changed(); }

private:
    std::function<void()> m_changed;
};

} // namespace

bool nativeWatchTray(QObject* context, std::function<void()> changed)
{
    // A panel that takes StatusNotifier items owns this name on the session
    // bus while it runs; Qt puts the icon there whenever it is owned.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        auto* watcher =
            new QDBusServiceWatcher(QStringLiteral("org.kde.StatusNotifierWatcher"), bus,
                                    QDBusServiceWatcher::WatchForOwnerChange, context);
        QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, context,
                         [changed] { changed(); });
    }
    // An XEmbed tray on X11 announces itself to the root window and goes
    // with its manager window; Qt's X11 plug-in follows both and says so
    // through its native interface, the signal Qt's own tray icon listens
    // to. Elsewhere (Wayland) the bus is the only tray there is.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    // The interface's class is private to Qt; it is a QObject.
    auto* native = reinterpret_cast<QObject*>(qGuiApp->platformNativeInterface());
    if (!native || native->metaObject()->indexOfSignal("systemTrayWindowChanged(QScreen*)") < 0)
        return false;
    auto* watch = new XEmbedTrayWatch(std::move(changed), context);
    return static_cast<bool>(QObject::connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)),
                                              watch, SLOT(trayWindowChanged())));
}

bool nativeTrayIconOnBus()
{
    // The panel's watcher lists the items it holds, each by the bus name of
    // the connection that offers it (some add the object's path after a
    // slash). Qt names its item by a connection of its own, not by a name
    // we could know: ours is the one whose owner is this process.
    constexpr int kAskMs = 1000;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierWatcher")
        << QStringLiteral("RegisteredStatusNotifierItems");
    const QDBusMessage reply = bus.call(get, QDBus::Block, kAskMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return false;
    const auto items =
        qdbus_cast<QStringList>(qdbus_cast<QDBusVariant>(reply.arguments().value(0)).variant());
    const auto own = static_cast<uint>(QCoreApplication::applicationPid());
    for (const QString& item : items) {
        const QString owner = item.section(u'/', 0, 0);
        if (owner.isEmpty())
            continue;
        const QDBusReply<uint> pid = bus.interface()->servicePid(owner);
        if (pid.isValid() && pid.value() == own)
            return true;
    }
    return false;
}

#include "DesktopTray.moc"
