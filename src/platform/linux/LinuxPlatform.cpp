#include "platform/Hotkeys.h"
#include "platform/IdleTime.h"
#include "platform/NativePlatform.h"
#include "platform/linux/DesktopShell.h"
#include "platform/linux/IconvCodePage.h"
#include "platform/linux/LinuxWakeSource.h"
#include "platform/linux/LogindPower.h"
#include "platform/linux/MultimediaSound.h"
#include "platform/linux/SessionBackends.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/TimedatedSystemTime.h"
#include "platform/linux/UserStore.h"
#include "platform/linux/X11WindowEffects.h"
#include "platform/linux/XdgAutostart.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <optional>

namespace {

class LinuxPlatform final : public NativePlatform {
public:
    LinuxPlatform(const QString& storePath, QHash<int, QString> hotkeyDescriptions)
        : m_store(openUserStore(storePath)), m_autostart(QCoreApplication::applicationFilePath()),
          m_hotkeys(SessionBackends::hotkeys(QDBusConnection::sessionBus(),
                                             std::move(hotkeyDescriptions))),
          m_idleTime(SessionBackends::idleTime(QDBusConnection::sessionBus(), m_clock)),
          m_wakeSource(storePath)
    {
        m_platform.emplace(Platform{
            *m_store.registry,
            m_codePage,
            m_clock,
            m_shell,
            m_autostart,
            m_systemTime,
            *m_hotkeys,
            m_power,
            *m_idleTime,
            m_sound,
            m_windowEffects,
            m_wakeSource,
        });
    }

    const Platform& platform() const override { return *m_platform; }
    const StoreState& storeState() const override { return m_store; }

private:
    UserStore m_store;
    IconvCodePage m_codePage;
    SystemClock m_clock;
    DesktopShell m_shell;
    XdgAutostart m_autostart;
    TimedatedSystemTime m_systemTime;
    std::unique_ptr<Hotkeys> m_hotkeys;
    LogindPower m_power;
    std::unique_ptr<IdleTime> m_idleTime;
    MultimediaSound m_sound;
    X11WindowEffects m_windowEffects;
    LinuxWakeSource m_wakeSource;
    std::optional<Platform> m_platform;
};

} // namespace

std::unique_ptr<NativePlatform> NativePlatform::create(const QString& storeLocation,
                                                       QHash<int, QString> hotkeyDescriptions)
{
    return std::make_unique<LinuxPlatform>(storeLocation, std::move(hotkeyDescriptions));
}
