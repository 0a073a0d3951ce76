#include "platform/BalloonText.h"
#include "platform/DesktopNotifications.h"
#include "platform/NativePlatform.h"
#include "platform/windows/WinCodePage.h"

#include <windows.h>

QString NativePlatform::storeLocation()
{
    // The settings live in the registry itself, almost all of them below
    // this key of the machine's hive.
    return QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\LantoShut");
}

std::unique_ptr<CodePage> nativeCodePage()
{
    return std::make_unique<WinCodePage>();
}

std::unique_ptr<BalloonText> nativeBalloonText()
{
    // The notification area shows a balloon's text as plain text.
    return std::make_unique<PlainBalloonText>();
}

bool nativeWatchTray(QObject*, std::function<void()>)
{
    // The notification area is part of the taskbar and always there; when
    // the taskbar is made anew, Qt puts the icon back by itself.
    return true;
}

bool NativePlatform::displayNamed()
{
    return true;
}

bool NativePlatform::processRunning(qint64 pid)
{
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                 static_cast<DWORD>(pid));
    if (!process)
        return false;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

std::unique_ptr<DesktopNotifications> nativeDesktopNotifications()
{
    // The notification area is part of every Windows desktop.
    return std::make_unique<NoDesktopNotifications>();
}
