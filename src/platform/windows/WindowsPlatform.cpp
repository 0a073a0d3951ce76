#include "platform/NativePlatform.h"
#include "platform/windows/WinAutostart.h"
#include "platform/windows/WinClock.h"
#include "platform/windows/WinCodePage.h"
#include "platform/windows/WinHotkeys.h"
#include "platform/windows/WinIdleTime.h"
#include "platform/windows/WinPower.h"
#include "platform/windows/WinRegistry.h"
#include "platform/windows/WinShell.h"
#include "platform/windows/WinSound.h"
#include "platform/windows/WinSystemTime.h"
#include "platform/windows/WinWakeSource.h"
#include "platform/windows/WinWindowEffects.h"

#include <QCoreApplication>

#include <optional>

namespace {

// The store is the registry itself: there is no file to open, move aside
// or find damaged; it is only read-only where this user may not write the
// program's key.
class WindowsPlatform final : public NativePlatform {
public:
    WindowsPlatform()
        : m_store(openWindowsStore(m_codePage)),
          m_autostart(QCoreApplication::applicationFilePath())
    {
        m_platform.emplace(Platform{
            *m_store.registry,
            m_codePage,
            m_clock,
            m_shell,
            m_autostart,
            m_systemTime,
            m_hotkeys,
            m_power,
            m_idleTime,
            m_sound,
            m_windowEffects,
            m_wakeSource,
        });
    }

    const Platform& platform() const override { return *m_platform; }
    const StoreState& storeState() const override { return m_store; }

private:
    WinCodePage m_codePage;
    WindowsStore m_store;
    WinClock m_clock;
    WinShell m_shell;
    WinAutostart m_autostart;
    WinSystemTime m_systemTime;
    WinHotkeys m_hotkeys;
    WinPower m_power;
    WinIdleTime m_idleTime;
    WinSound m_sound;
    WinWindowEffects m_windowEffects;
    WinWakeSource m_wakeSource;
    std::optional<Platform> m_platform;
};

} // namespace

std::unique_ptr<NativePlatform> NativePlatform::create(const QString& storeLocation,
                                                       QHash<int, QString> hotkeyDescriptions)
{
    // The registry key is fixed by the store's layout, and Windows shows
    // no description beside a hotkey.
    Q_UNUSED(storeLocation);
    Q_UNUSED(hotkeyDescriptions);
    return std::make_unique<WindowsPlatform>();
}
