#include "platform/NativePlatform.h"

void NativePlatform::beforeApplication()
{
    // Windows has one window system; Qt's own platform plugin is the one.
}
