#pragma once

#include "platform/Power.h"

// Shutdown, restart and log-off through systemd-logind on the system bus
// (DBUS_SYSTEM_BUS_ADDRESS when set). logind asks polkit itself, so there
// is no privilege of ours to enable first. Every call to logind is
// asynchronous: a logind that does not answer never freezes the program.
class LogindPower final : public Power {
public:
    bool isNtPlatform() const override { return false; }
    void enableShutdownPrivilege() override {}
    void exitWindows(std::uint32_t flags, QObject* context, Done done) override;
};
