/*
 * Helpers for top-level windows: one centres a window on its current screen, the other gives it a
 * transparent icon.
 */
#include "ui/WindowPlacement.h"

#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

void centreOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // Before the window manager adds a frame, frameGeometry may be smaller than the window, so the
    // larger of the two sizes is used.
    const QSize frame = window.frameGeometry().size().expandedTo(window.size());
    window.move(area.x() + (area.width() - frame.width()) / 2,
                area.y() + (area.height() - frame.height()) / 2);
}

void clearWindowIcon(QWidget& window)
{
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    window.setWindowIcon(QIcon(blank));
}
