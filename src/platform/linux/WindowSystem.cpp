#include "platform/NativePlatform.h"
#include "platform/linux/FileLimit.h"

void NativePlatform::beforeApplication()
{
    // Window placement and colour-key transparency need X11; on a Wayland
    // desktop that means XWayland. Idle time and hotkeys come from the
    // desktop itself there (SessionBackends).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");

    // The usual soft limit of 1,024 open files is a limit for select(),
    // which Qt does not use; the hard limit is what the system grants us,
    // and every file we may hold keeps the program reachable longer when
    // another program floods it with connections.
    FileLimit::raiseToHardLimit();
}
