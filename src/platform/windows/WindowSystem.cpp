#include "platform/NativePlatform.h"

void NativePlatform::beforeApplication(bool everySecond)
{
    (void)everySecond;
    // Windows has one window system; Qt's own platform plugin is the one.
}

void NativePlatform::afterApplication() {}
