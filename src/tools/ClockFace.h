#pragma once

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <optional>

// What the desktop clock shows and where it stands, without its window.
namespace ClockFace {

// The fourteen digit slots: hh mm ss, then mm dd yyyy (month first).
inline constexpr int DigitSlots = 14;
std::array<int, DigitSlots> digits(const QDateTime& now);

// The time and date the strip shows, in words a screen reader can say:
// "时间 21:45:03,2026年12月13日 星期日".
QString spoken(const QDateTime& now);

// The stored place is in twips, 15 to a pixel.
inline constexpr int TwipsPerPixel = 15;

// The top-left corner in pixels that the stored "Left" and "Top" texts
// give, or nothing when either is missing or not a finite number.
std::optional<QPoint> storedPosition(const QString& left, const QString& top);
// A pixel coordinate as the stored text of its twips.
QString storedText(int pixels);

// Whether a window at `window` can still be seen and grabbed on one of the
// screens: a piece of it at least this large lies on one of them.
inline constexpr int ReachablePixels = 12;
bool reachable(const QRect& window, const QList<QRect>& screens);

} // namespace ClockFace
