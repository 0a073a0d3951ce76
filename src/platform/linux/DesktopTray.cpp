#include "platform/NativePlatform.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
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

#include "DesktopTray.moc"
