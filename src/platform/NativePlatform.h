#pragma once

#include "platform/Platform.h"
#include "platform/StoreState.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class BalloonText;
class DesktopNotifications;
class CodePage;
class QObject;

// The real back ends of the system the program was built for, made once by
// main() after its QApplication: the user's settings store and every
// platform interface. Each system has its own implementation, chosen by the
// build.
class NativePlatform {
public:
    virtual ~NativePlatform() = default;

    // Called before the QApplication is made: chooses the window system
    // connection the program's windows need, and lets the program open as
    // many files as the system allows it. everySecond: the program keeps
    // windows that repaint the same small place every second for as long
    // as it runs, and paints them in the way that costs the fewest
    // wake-ups rather than the one best for large pictures.
    static void beforeApplication(bool everySecond = false);
    // Called once the QApplication is made: takes back the choices of
    // beforeApplication that were only for Qt's own start, so that the
    // programs the user has us start do not inherit them.
    static void afterApplication();

    // Whether the environment names a display for the program's windows:
    // false on a Linux machine with neither DISPLAY nor WAYLAND_DISPLAY
    // (an ssh or cron session) unless the user chose a Qt platform that
    // needs none. Asked before beforeApplication().
    static bool displayNamed();

    // Whether the process pid still runs (a process that ended and waits
    // to be reaped counts as ended).
    static bool processRunning(qint64 pid);

    // Writes the command line's answer to standard output or standard
    // error as the user will read it: in the system's own code page where
    // the output goes to a file or a pipe, as text where it goes to a
    // terminal. A window program started from a console on Windows has no
    // output of its own and writes to that console.
    static void writeOutput(const QString& text, bool toStandardError);

    // Where this user's settings live (a file, or a registry key). It also
    // names the single instance, so that one program runs per store.
    static QString storeLocation();

    // Opens the store at storeLocation and makes every back end. The hotkey
    // descriptions are what a desktop that asks the user about each global
    // shortcut shows beside it.
    static std::unique_ptr<NativePlatform> create(const QString& storeLocation,
                                                  QHash<int, QString> hotkeyDescriptions);

    virtual const Platform& platform() const = 0;
    virtual const StoreState& storeState() const = 0;
};

// This system's own code page 936 conversion, for the command-line tools
// and the tests.
std::unique_ptr<CodePage> nativeCodePage();

// How this system's tray shows a balloon's text, for the tray icon.
std::unique_ptr<BalloonText> nativeBalloonText();

// The desktop's notification service, for balloons while there is no tray.
std::unique_ptr<DesktopNotifications> nativeDesktopNotifications();

// Calls `changed` on context's thread each time the desktop's tray may have
// come or gone, for as long as context lives. False when this desktop
// cannot tell; then whoever needs to know asks now and then.
bool nativeWatchTray(QObject* context, std::function<void()> changed);

// Whether this process's tray icon, once shown, is an item on the session
// bus that a StatusNotifier panel draws (XFCE, KDE Plasma, LXQt). Such a
// panel tells each click as one activation, never as a double-click, and
// never tells where the icon is. False for an XEmbed tray and on Windows.
bool nativeTrayIconOnBus();
