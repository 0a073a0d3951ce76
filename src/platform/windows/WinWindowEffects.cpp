#include "platform/windows/WinWindowEffects.h"

#include "platform/windows/Win32.h"

#include <QGuiApplication>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// What the window was last given, kept on the widget itself.
const char kAlphaProperty[] = "lantoshutLayeredAlpha";
const char kKeyProperty[] = "lantoshutColourKey";

// The window's handle, made now if the window has none yet, so that what
// is set before the window is first shown is there when it is.
HWND handleOf(QWidget& window)
{
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return nullptr;
    return reinterpret_cast<HWND>(window.winId());
}

void applyLayered(QWidget& window)
{
    const QVariant storedAlpha = window.property(kAlphaProperty);
    const QVariant key = window.property(kKeyProperty);
    const int alpha = storedAlpha.isValid() ? storedAlpha.toInt() : 255;
    const bool layered = alpha < 255 || key.isValid();
    // Qt drops the layered style of a frameless window whenever it paints
    // it at an opacity of 1, which would lose the colour key. At 0.999 it
    // keeps the style and still draws the window fully opaque (alpha 255).
    window.setWindowOpacity(layered ? std::min(alpha / 255.0, 0.999) : 1.0);
    const HWND hwnd = layered ? handleOf(window) : nullptr;
    if (!hwnd)
        return;
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    if (!(style & WS_EX_LAYERED))
        SetWindowLongPtrW(hwnd, GWL_EXSTYLE, style | WS_EX_LAYERED);
    DWORD flags = LWA_ALPHA;
    COLORREF colour = 0;
    if (key.isValid()) {
        flags |= LWA_COLORKEY;
        colour = WinWindowEffects::colorRef(key.toUInt());
    }
    SetLayeredWindowAttributes(hwnd, colour, static_cast<BYTE>(alpha), flags);
}

} // namespace

std::uint32_t WinWindowEffects::colorRef(unsigned int rgb)
{
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void WinWindowEffects::setOpacity(QWidget& window, int alpha)
{
    window.setProperty(kAlphaProperty, std::clamp(alpha, 0, 255));
    applyLayered(window);
}

void WinWindowEffects::setColourKey(QWidget& window, unsigned int key)
{
    window.setProperty(kKeyProperty, key & 0xFFFFFFu);
    applyLayered(window);
}

void WinWindowEffects::setTopmost(QWidget& window, bool on)
{
    Qt::WindowFlags flags = window.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    QWindow* qtWindow = window.windowHandle();
    if (!qtWindow || !window.isVisible()) {
        // Not on screen yet: Qt makes the window topmost when it shows it.
        window.setWindowFlags(flags);
        return;
    }
    // QWidget::setWindowFlags would hide the window; Qt's window takes the
    // new flags in place, and the widget is told without a second change.
    window.overrideWindowFlags(flags);
    qtWindow->setFlags(flags);
    if (const HWND hwnd = handleOf(window)) {
        SetWindowPos(hwnd, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // Qt sets the layered attributes anew when the flags change.
    if (window.property(kAlphaProperty).isValid() || window.property(kKeyProperty).isValid())
        applyLayered(window);
}

bool WinWindowEffects::startMove(QWidget& window)
{
    // Qt's window lets the mouse go and hands the drag to the window
    // manager, as a press on the title bar would.
    QWindow* qtWindow = window.windowHandle();
    return qtWindow && qtWindow->startSystemMove();
}
