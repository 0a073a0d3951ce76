#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the desktop note stands and when it counts the mouse as over it.
namespace NotePlacement {

// At the right edge of the screen, a third of the free height down.
inline QPoint place(const QRect& screen, const QSize& window)
{
    return {screen.x() + screen.width() - window.width(),
            screen.y() + (screen.height() - window.height()) / 3};
}

// Over the note means strictly inside its outline: a pointer on the left or
// top edge is outside, as on the right and bottom edge.
inline bool over(const QRect& window, const QPoint& pointer)
{
    return window.left() < pointer.x() && pointer.x() < window.left() + window.width() &&
           window.top() < pointer.y() && pointer.y() < window.top() + window.height();
}

inline constexpr int Faint = 150;
inline constexpr int Bright = 220;

} // namespace NotePlacement
