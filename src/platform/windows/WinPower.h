#pragma once

#include "platform/Power.h"

#include <cstdint>
#include <functional>

// Shutdown, restart and log-off through ExitWindowsEx, after the shutdown
// privilege has been turned on in the process's token. The two system
// calls go through System, so a test can record them instead of ending
// the machine it runs on.
class WinPower final : public Power {
public:
    struct System {
        // Turns on the named privilege; 0 or the Win32 error.
        std::function<std::uint32_t(const wchar_t* privilege)> enablePrivilege;
        // ExitWindowsEx(flags, reason); 0 when the system started the
        // action, else the Win32 error.
        std::function<std::uint32_t(std::uint32_t flags, std::uint32_t reason)> exitWindows;
    };
    static System realSystem();

    WinPower();
    explicit WinPower(System system);

    // Every Windows this program runs on is of the NT family.
    bool isNtPlatform() const override { return true; }
    void enableShutdownPrivilege() override;
    void exitWindows(std::uint32_t flags, QObject* context, Done done) override;

private:
    System m_system;
};
