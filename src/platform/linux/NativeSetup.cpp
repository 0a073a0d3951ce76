#include "platform/NativePlatform.h"
#include "platform/linux/FreedesktopNotifications.h"
#include "platform/linux/IconvCodePage.h"
#include "platform/linux/NotificationBalloonText.h"
#include "platform/linux/UserStore.h"

#include <QFile>

#include <cstdio>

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

void NativePlatform::writeOutput(const QString& text, bool toStandardError)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::FILE* stream = toStandardError ? stderr : stdout;
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

bool NativePlatform::displayNamed()
{
    // Another platform the user chose (offscreen, vnc, eglfs ...) brings
    // its own screen; xcb and wayland need the session's display.
    const QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (const QString& platform : platforms.split(u';', Qt::SkipEmptyParts)) {
        if (!platform.startsWith(u"xcb") && !platform.startsWith(u"wayland"))
            return true;
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool NativePlatform::processRunning(qint64 pid)
{
    // "pid (name) S ...": the state follows the last parenthesis, since the
    // name may hold any character.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.read(4096);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return false;
    const char state = line.at(close + 2);
    return state != 'Z' && state != 'X' && state != 'x';
}

std::unique_ptr<DesktopNotifications> nativeDesktopNotifications()
{
    return std::make_unique<FreedesktopNotifications>(QDBusConnection::sessionBus());
}
