#pragma once

#include <QByteArrayView>
#include <QDateTime>

// What a time server said on the Daytime port. The servers answer in one
// fixed layout: a line feed, the Modified Julian Date, "YY-MM-DD HH:MM:SS"
// in UTC, the daylight-saving code, the leap-second flag and the health
// flag, each at a fixed position.
namespace Daytime {

enum class Verdict {
    // Healthy server and a date and time that read: utc holds the instant.
    Healthy,
    // Too short to hold the health flag, or the flag is not "0".
    Unhealthy,
    // Healthy flag, but the date and time are not a real instant.
    Unreadable,
};

struct Reading {
    Verdict verdict = Verdict::Unhealthy;
    QDateTime utc;
};

// Positions counted from 1, the line feed being the first character.
inline constexpr qsizetype DateTimeFirst = 8; // "YY-MM-DD HH:MM:SS", 17 characters
inline constexpr qsizetype HealthPosition = 31;

// Reads one reply. Only the first 31 bytes matter; anything after them is
// the rest of the line and is not looked at.
Reading parseReply(QByteArrayView bytes);

} // namespace Daytime
