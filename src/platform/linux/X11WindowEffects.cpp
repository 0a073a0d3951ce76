#include "platform/linux/X11WindowEffects.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace {

// The widget's mask is in logical pixels. On a scaled screen one logical
// pixel covers several of the screen's, and a logical pixel stays in the
// mask when any of them shows something: the panel is never cut, and what
// is left of the white is at most a part of one logical pixel at an edge.
QRegion logicalShape(const QRegion& device, qreal ratio)
{
    if (ratio == 1.0)
        return device;
    QRegion logical;
    for (const QRect& r : device) {
        const int left = static_cast<int>(std::floor(r.left() / ratio));
        const int top = static_cast<int>(std::floor(r.top() / ratio));
        const int right = static_cast<int>(std::ceil((r.right() + 1) / ratio));
        const int bottom = static_cast<int>(std::ceil((r.bottom() + 1) / ratio));
        logical += QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    }
    return logical;
}

// The window's shape in the screen's own pixels, as X keeps it: exact to
// the pixel at any scale, which a logical mask cannot be at 1.5 or 2,
// where the rounded corners are finer than a logical pixel. Qt sends the
// widget's mask first on the same connection, so this one wins.
void setScreenShape(QWidget& window, const QRegion& device)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return;
    std::vector<XRectangle> rects;
    rects.reserve(static_cast<size_t>(device.rectCount()));
    for (const QRect& r : device) {
        rects.push_back({static_cast<short>(r.x()), static_cast<short>(r.y()),
                         static_cast<unsigned short>(r.width()),
                         static_cast<unsigned short>(r.height())});
    }
    int eventBase = 0;
    int errorBase = 0;
    if (!XShapeQueryExtension(display, &eventBase, &errorBase))
        return;
    XShapeCombineRectangles(display, static_cast<Window>(window.winId()), ShapeBounding, 0, 0,
                            rects.data(), static_cast<int>(rects.size()), ShapeSet, Unsorted);
    XFlush(display);
}

} // namespace

void X11WindowEffects::setOpacity(QWidget& window, int alpha)
{
    window.setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0);
}

void X11WindowEffects::setColourKey(QWidget& window, unsigned int key)
{
    // What the window shows now, drawn off screen at the screen's scale;
    // every pixel that is not the key stays part of the window.
    const QPixmap shot = window.grab();
    const QImage shown = shot.toImage().convertToFormat(QImage::Format_RGB32);
    const QRegion device(QBitmap::fromImage(
        shown.createMaskFromColor(qRgb(qRed(key), qGreen(key), qBlue(key)), Qt::MaskInColor)));
    const QRegion keep = logicalShape(device, shot.devicePixelRatio());
    // The region goes to the X server only when it changed: after the first
    // tick of the clock it stays the same for good.
    // The screen's shape is kept with the window, which a new clock
    // does not inherit from an old one.
    static const char* const kShapeProperty = "lantoshutScreenShape";
    if (keep == window.mask() && window.property(kShapeProperty).value<QRegion>() == device)
        return;
    // The window exists from here on, so that its exact shape can be set now
    // and is there before it is first mapped.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        window.winId();
    window.setMask(keep);
    setScreenShape(window, device);
    window.setProperty(kShapeProperty, QVariant::fromValue(device));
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
