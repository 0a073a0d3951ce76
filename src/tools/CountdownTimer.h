#pragma once

#include "timing/Countdown.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class Clock;

// The countdown timer's count, without its window. A tick shows the
// remaining seconds and then lowers them; the tick that finds them below
// zero stops. So a start with n seconds shows n one second after the start,
// "00:00:00" after n + 1 seconds, and stops at the tick after that. It
// follows elapsed time like every countdown of the program: a late tick, or
// the first one after a suspend, counts every second that has passed.
class CountdownTimer {
public:
    explicit CountdownTimer(const Clock& clock);

    // Hours × 3600 + minutes × 60 from the two boxes, rounded to whole
    // seconds (halves to even); nothing when the total does not fit the
    // signed 32-bit count.
    static std::optional<std::int32_t> total(const QString& hours, const QString& minutes);
    // The leading number of a text, as far as one can be read: "1.5h" is
    // 1.5, "" and "abc" are 0.
    static double leadingNumber(const QString& text);

    // A new count; a running count goes on with it.
    void start(std::int32_t seconds);
    // Stops or goes on counting; the remaining seconds stay, and so does the
    // part of the second that had passed when it stopped.
    void pause();
    void resume();
    // The remaining seconds back to 0; running or not stays as it is.
    void clear() { m_remaining = 0; }

    bool running() const { return m_elapsed.running(); }
    std::int32_t remaining() const { return m_remaining; }

    struct Tick {
        // The text to show, when there is one.
        std::optional<QString> text;
        // The count ran out: the timer stops.
        bool stopped = false;
    };
    Tick tick();
    // Milliseconds until the next tick is due.
    int msToNextTick() const { return m_elapsed.msToNextTick(); }

    // The display colour for three draws in [0, 1).
    static std::array<int, 3> colour(double r1, double r2, double r3);

private:
    Countdown m_elapsed;
    std::int32_t m_remaining = 0;
    // How far into its second a paused count was; nothing when it was not
    // paused by pause() (never started, or ran out).
    std::optional<std::int64_t> m_pausedInto;
};
