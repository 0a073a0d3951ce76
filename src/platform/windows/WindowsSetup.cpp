#include "platform/BalloonText.h"
#include "platform/DesktopNotifications.h"
#include "platform/NativePlatform.h"
#include "platform/windows/WinCodePage.h"

#include <windows.h>

QString NativePlatform::storeLocation()
{
    // The settings live in the registry itself, almost all of them below
    // this key of the user's hive.
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\LantoShut");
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

void NativePlatform::writeOutput(const QString& text, bool toStandardError)
{
    // A window program gets no console. Its output may still have been
    // redirected to a file or a pipe; otherwise the console of the shell
    // that started it is borrowed for the answer.
    HANDLE out = GetStdHandle(toStandardError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    HANDLE console = nullptr;
    if (!out || out == INVALID_HANDLE_VALUE) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)
            return; // started from no console: nobody to tell
        console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
        if (console == INVALID_HANDLE_VALUE)
            return;
        out = console;
    }
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(out, &mode)) {
        // The console shows UTF-16 as it is, whatever its code page.
        WriteConsoleW(out, reinterpret_cast<const wchar_t*>(text.utf16()),
                      static_cast<DWORD>(text.size()), &written, nullptr);
    } else {
        const QByteArray bytes = text.toLocal8Bit();
        WriteFile(out, bytes.constData(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    if (console)
        CloseHandle(console);
}

bool nativeWatchTray(QObject*, std::function<void()>)
{
    // The notification area is part of the taskbar and always there; when
    // the taskbar is made anew, Qt puts the icon back by itself.
    return true;
}

bool nativeTrayIconOnBus()
{
    return false;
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
