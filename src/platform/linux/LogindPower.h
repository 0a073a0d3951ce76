#pragma once

#include "platform/Power.h"

// Shutdown, restart and log-off through systemd-logind on the system bus
// (DBUS_SYSTEM_BUS_ADDRESS when set). logind asks polkit itself, so there
// is no privilege of ours to enable first.
class LogindPower final : public Power {
public:
    bool isNtPlatform() const override { return false; }
    void enableShutdownPrivilege() override {}
    Result exitWindows(std::uint32_t flags) override;
};
