#include "platform/windows/WinIdleTime.h"

#include "platform/windows/Win32.h"

std::optional<std::int64_t> WinIdleTime::idleMs() const
{
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    if (!GetLastInputInfo(&info))
        return std::nullopt;
    // The input's time is a reading of the same 32-bit count, so both are
    // taken from it rather than from GetTickCount64.
    return ticksBetween(info.dwTime, GetTickCount());
}
