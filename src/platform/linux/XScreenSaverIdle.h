#pragma once

#include "platform/IdleTime.h"

// Idle time from the X server's screen-saver extension, over the X
// connection the program's windows use. Where there is none (Wayland, no
// display) or the extension is missing, idleMs() tells that it cannot.
class XScreenSaverIdle final : public IdleTime {
public:
    XScreenSaverIdle();

    std::optional<std::int64_t> idleMs() const override;

private:
    void* m_connection = nullptr; // xcb_connection_t*, owned by Qt
    std::uint32_t m_root = 0;
};
