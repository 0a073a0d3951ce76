#include "platform/linux/SessionBackends.h"

#include "platform/linux/DBusIdleTime.h"
#include "platform/linux/PortalHotkeys.h"
#include "platform/linux/XScreenSaverIdle.h"
#include "platform/linux/XcbHotkeys.h"

namespace {
// The portal may have to be started by the bus before it answers.
constexpr int kPortalWaitMs = 2000;

// A Wayland session without the global shortcuts portal.
class UnavailableHotkeys final : public Hotkeys {
public:
    bool registerHotkey(int, std::uint32_t, int) override { return false; }
    void unregisterHotkey(int) override {}
    bool isAvailable() const override { return false; }
};
} // namespace

namespace SessionBackends {

bool isWayland()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

std::unique_ptr<IdleTime> idleTime(const QDBusConnection& bus, const Clock& clock)
{
    if (bus.isConnected()) {
        for (const DBusIdleTime::Service& service :
             {DBusIdleTime::mutterIdleMonitor(), DBusIdleTime::freedesktopScreenSaver()}) {
            auto desktop = std::make_unique<DBusIdleTime>(service, bus, clock);
            if (desktop->probe())
                return desktop;
        }
    }
    // Knows by itself that it cannot tell in a Wayland session.
    return std::make_unique<XScreenSaverIdle>();
}

std::unique_ptr<Hotkeys> hotkeys(const QDBusConnection& bus, QHash<int, QString> descriptions)
{
    if (!isWayland())
        return std::make_unique<XcbHotkeys>();
    if (bus.isConnected() && PortalHotkeys::offered(bus, kPortalWaitMs))
        return std::make_unique<PortalHotkeys>(bus, std::move(descriptions));
    return std::make_unique<UnavailableHotkeys>();
}

} // namespace SessionBackends
