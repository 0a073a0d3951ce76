#include "platform/NativePlatform.h"
#include "platform/linux/FreedesktopNotifications.h"
#include "platform/linux/IconvCodePage.h"
#include "platform/linux/NotificationBalloonText.h"
#include "platform/linux/UserStore.h"

QString NativePlatform::storeLocation()
{
    return defaultStorePath();
}

std::unique_ptr<CodePage> nativeCodePage()
{
    return std::make_unique<IconvCodePage>();
}

std::unique_ptr<BalloonText> nativeBalloonText()
{
    // The session bus Qt's tray icon lives on, where it does.
    return std::make_unique<NotificationBalloonText>(QDBusConnection::sessionBus());
}

std::unique_ptr<DesktopNotifications> nativeDesktopNotifications()
{
    return std::make_unique<FreedesktopNotifications>(QDBusConnection::sessionBus());
}
