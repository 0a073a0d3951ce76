#pragma once

#include "platform/IdleTime.h"

#include <cstdint>

// The time of the last keyboard or mouse input in this session
// (GetLastInputInfo), against the system's tick count.
class WinIdleTime final : public IdleTime {
public:
    std::optional<std::int64_t> idleMs() const override;

    // Milliseconds from one reading of the 32-bit tick count to a later
    // one. The count wraps to 0 after 49.7 days of uptime; the difference
    // taken in unsigned 32-bit arithmetic is right across the wrap.
    static std::int64_t ticksBetween(std::uint32_t earlier, std::uint32_t later)
    {
        return static_cast<std::uint32_t>(later - earlier);
    }
};
