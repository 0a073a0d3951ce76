#include "platform/windows/WinWindowEffects.h"

#include "platform/windows/Win32.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// What the window was last given, kept on the widget itself.
const char kAlphaProperty[] = "lantoshutLayeredAlpha";
const char kKeyProperty[] = "lantoshutColourKey";
const char kFollowedProperty[] = "lantoshutLayeredFollowed";

// The window's handle, or none while Qt has not made it yet.
HWND handleOf(const QWidget& window)
{
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return nullptr;
    return reinterpret_cast<HWND>(window.internalWinId());
}

void applyLayered(QWidget& window);

// Qt makes a window's handle when it is first shown, and makes a new one
// when some of its flags change; each new handle gets the attributes again.
class FollowHandle final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show)
            applyLayered(*static_cast<QWidget*>(watched));
        return false;
    }
};

void follow(QWidget& window)
{
    if (window.property(kFollowedProperty).toBool())
        return;
    window.setProperty(kFollowedProperty, true);
    window.installEventFilter(new FollowHandle(&window));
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
    follow(window);
    applyLayered(window);
}

void WinWindowEffects::setColourKey(QWidget& window, unsigned int key)
{
    window.setProperty(kKeyProperty, key & 0xFFFFFFu);
    follow(window);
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
    if (window.property(kFollowedProperty).toBool())
        applyLayered(window);
}

void WinWindowEffects::placeAsNew(QWidget& window)
{
    // Qt would put the window in the middle of the screen, where a first
    // start's main window lies over it and hides it. Windows itself puts a
    // new borderless window at the corner of the work area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().topLeft());
}

bool WinWindowEffects::startMove(QWidget& window)
{
    // Qt's window lets the mouse go and hands the drag to the window
    // manager, as a press on the title bar would.
    QWindow* qtWindow = window.windowHandle();
    return qtWindow && qtWindow->startSystemMove();
}
