#include "platform/windows/WinClock.h"

#include "platform/windows/Win32.h"

QDateTime WinClock::now() const
{
    return QDateTime::currentDateTime();
}

std::int64_t WinClock::bootMs() const
{
    return static_cast<std::int64_t>(GetTickCount64());
}
