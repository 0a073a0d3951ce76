#pragma once

#include <cstdint>
#include <optional>

// How long the user has left keyboard and mouse alone.
class IdleTime {
public:
    virtual ~IdleTime() = default;

    // Milliseconds since the last keyboard or mouse input, or nothing when
    // this session cannot tell (then a countdown on idle time cannot work).
    virtual std::optional<std::int64_t> idleMs() const = 0;
};
