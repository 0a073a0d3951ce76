#pragma once

#include "platform/SystemTime.h"

#include <cstdint>
#include <functional>

struct _SYSTEMTIME;

// Sets the clock with SetSystemTime, which takes the instant in UTC, after
// the system-time privilege has been turned on in the process's token.
// The system calls go through System, so a test can record them instead
// of changing the clock of the machine it runs on.
class WinSystemTime final : public SystemTime {
public:
    struct System {
        // Turns on the named privilege; 0 or the Win32 error.
        std::function<std::uint32_t(const wchar_t* privilege)> enablePrivilege;
        // SetSystemTime; 0 when the clock was set, else the Win32 error.
        std::function<std::uint32_t(const _SYSTEMTIME& utc)> setSystemTime;
    };
    static System realSystem();

    // The instant in UTC as the system takes it; false when it is invalid
    // or outside the years a SYSTEMTIME holds (1601 to 30827).
    static bool toSystemTime(const QDateTime& instant, _SYSTEMTIME* utc);

    WinSystemTime();
    explicit WinSystemTime(System system);

    void setUtc(const QDateTime& utc, QObject* context, Done done) override;

private:
    System m_system;
};
