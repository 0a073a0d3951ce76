#include "platform/linux/X11WindowEffects.h"

#include <QBitmap>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include <algorithm>

void X11WindowEffects::setOpacity(QWidget& window, int alpha)
{
    window.setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0);
}

void X11WindowEffects::setColourKey(QWidget& window, unsigned int key)
{
    // What the window shows now, drawn off screen; every pixel that is not
    // the key stays part of the window.
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRegion keep(QBitmap::fromImage(
        shown.createMaskFromColor(qRgb(qRed(key), qGreen(key), qBlue(key)), Qt::MaskInColor)));
    // The region goes to the X server only when it changed: after the first
    // tick of the clock it stays the same for good.
    if (keep != window.mask())
        window.setMask(keep);
}

void X11WindowEffects::setTopmost(QWidget& window, bool on)
{
    Qt::WindowFlags flags = window.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    QWindow* handle = window.windowHandle();
    if (!handle || !window.isVisible()) {
        // Not on screen yet: the state goes with the window when it is
        // mapped.
        window.setWindowFlags(flags);
        return;
    }
    // QWidget::setWindowFlags would unmap and map the window again, which
    // lets the window manager place it anew. The platform window changes
    // the state in place (a _NET_WM_STATE message), and the widget is told
    // without touching the window system again.
    window.overrideWindowFlags(flags);
    handle->setFlags(flags);
}

bool X11WindowEffects::startMove(QWidget& window)
{
    QWindow* handle = window.windowHandle();
    return handle && handle->startSystemMove();
}
