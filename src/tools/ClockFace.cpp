/*
 * Derives what the clock face shows from a date and time: single digits for the display slots and
 * a spoken sentence. It also turns stored window positions from twips into pixels and back, and
 * checks whether a window rect can still be reached on a screen.
 */
#include "tools/ClockFace.h"

#include "timing/TimeText.h"
#include "tools/texts.h"

#include <cmath>
#include <limits>

namespace ClockFace {

std::array<int, DigitSlots> digits(const QDateTime& now)
{
    const QTime t = now.time();
    const QDate d = now.date();
    const int year = d.year();
    // Slot order is hour, minute, second, month and day as two digits each, then four year digits;
    // 2026 gives 2, 0, 2, 6.
    return {t.hour() / 10,    t.hour() % 10,   t.minute() / 10, t.minute() % 10, t.second() / 10,
            t.second() % 10,  d.month() / 10,  d.month() % 10,  d.day() / 10,    d.day() % 10,
            year / 1000 % 10, year / 100 % 10, year / 10 % 10,  year % 10};
}

QString spoken(const QDateTime& now)
{
    const QDate d = now.date();
    return ToolText::ClockSpoken.arg(TimeText::clock(now.time()), QString::number(d.year()),
                                     QString::number(d.month()), QString::number(d.day()),
                                     TimeText::weekday(d));
}

namespace {
std::optional<int> pixelsOf(const QString& stored)
{
    bool ok = false;
    const double twips = stored.trimmed().toDouble(&ok);
    // A text that is not a number, or is infinite or NaN, gives no position.
    if (!ok || !std::isfinite(twips))
        return std::nullopt;
    const double pixels = std::round(twips / TwipsPerPixel);
    // Far beyond any screen, but still a number a window can be told.
    constexpr double limit = std::numeric_limits<int>::max() / 4;
    if (pixels < -limit || pixels > limit)
        return std::nullopt;
    return static_cast<int>(pixels);
}
} // namespace

std::optional<QPoint> storedPosition(const QString& left, const QString& top)
{
    const auto x = pixelsOf(left);
    const auto y = pixelsOf(top);
    // If either coordinate fails to parse, the whole position is dropped.
    if (!x || !y)
        return std::nullopt;
    return QPoint(*x, *y);
}

QString storedText(int pixels)
{
    // Widened to qint64 before multiplying, so a large pixel count cannot overflow int.
    return QString::number(static_cast<qint64>(pixels) * TwipsPerPixel);
}

bool reachable(const QRect& window, const QList<QRect>& screens)
{
    for (const QRect& screen : screens) {
        // One screen alone must show at least ReachablePixels in both width and height; overlaps
        // on two screens are not added together.
        const QRect part = window.intersected(screen);
        if (part.width() >= ReachablePixels && part.height() >= ReachablePixels)
            return true;
    }
    return false;
}

} // namespace ClockFace
