#include "platform/NativePlatform.h"

void NativePlatform::beforeApplication()
{
    // Window placement and colour-key transparency need X11; on a Wayland
    // desktop that means XWayland. Idle time and hotkeys come from the
    // desktop itself there (SessionBackends).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}
