#include "platform/NativePlatform.h"
#include "platform/linux/FileLimit.h"

#include <utility>

namespace {
constexpr char kNoSharedPictures[] = "QT_XCB_NO_MITSHM";
bool sharedPicturesChosenHere = false;
} // namespace

void NativePlatform::beforeApplication(bool everySecond)
{
    // Window placement and colour-key transparency need X11; on a Wayland
    // desktop that means XWayland. Idle time and hotkeys come from the
    // desktop itself there (SessionBackends).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");

    // The windows' pictures go to the X server in the requests themselves,
    // not through shared memory: before it paints where it painted last,
    // Qt waits for the server to answer that it has read the shared
    // picture, a round trip that wakes two of our threads. The desktop
    // clock and the main window's clock repaint the same digits every
    // second, and those pictures are a few kilobytes.
    if (everySecond && !qEnvironmentVariableIsSet(kNoSharedPictures)) {
        qputenv(kNoSharedPictures, "1");
        sharedPicturesChosenHere = true;
    }

    // The usual soft limit of 1,024 open files is a limit for select(),
    // which Qt does not use; the hard limit is what the system grants us,
    // and every file we may hold keeps the program reachable longer when
    // another program floods it with connections.
    FileLimit::raiseToHardLimit();
}

void NativePlatform::afterApplication()
{
    // Qt read it as it connected to the X server; a program we start
    // chooses for itself.
    if (std::exchange(sharedPicturesChosenHere, false))
        qunsetenv(kNoSharedPictures);
}
