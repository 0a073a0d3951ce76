#include "platform/linux/X11WindowEffects.h"

#include <QAbstractNativeEventFilter>
#include <QBitmap>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <xcb/xcb.h>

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

xcb_connection_t* xcbConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Our own choice of events on a window of another client: the window
// manager's choice on it stays as it was. A frame may be gone by the time
// the server reads this; that error is dropped, not reported.
void selectEvents(xcb_connection_t* c, xcb_window_t window, uint32_t mask)
{
    const xcb_void_cookie_t cookie =
        xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &mask);
    xcb_discard_reply(c, cookie.sequence);
}

} // namespace

// Watches the frames the window manager puts our windows in: its window
// right below the root that holds ours. A window manager puts a window in a
// frame a moment after it is first shown and may take it out again, which
// X tells us as a reparenting of our window.
class X11WindowEffects::FrameCrossings final : public QAbstractNativeEventFilter {
public:
    ~FrameCrossings() override
    {
        if (m_installed && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool watch(QWidget& window, std::function<void()> crossed)
    {
        xcb_connection_t* c = xcbConnection();
        if (!c)
            return false;
        const auto client = static_cast<xcb_window_t>(window.winId());
        if (!crossed) {
            const auto it = m_watched.constFind(client);
            if (it != m_watched.cend()) {
                if (it->frame != XCB_NONE)
                    selectEvents(c, it->frame, 0);
                m_watched.erase(it);
                xcb_flush(c);
            }
            return true;
        }
        if (!m_installed) {
            QCoreApplication::instance()->installNativeEventFilter(this);
            m_installed = true;
        }
        Watched& watched = m_watched[client];
        watched.window = &window;
        watched.crossed = std::move(crossed);
        findFrame(c, client, watched);
        return true;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY: {
            // Enter and leave events have the same layout.
            const xcb_window_t frame =
                reinterpret_cast<const xcb_enter_notify_event_t*>(event)->event;
            for (const Watched& watched : std::as_const(m_watched)) {
                if (watched.frame != frame || !watched.window)
                    continue;
                // Told after the event is handled, and only to a window
                // that is still there.
                QMetaObject::invokeMethod(watched.window.data(), watched.crossed,
                                          Qt::QueuedConnection);
            }
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const xcb_window_t client =
                reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
            const auto it = m_watched.find(client);
            if (it == m_watched.end())
                break;
            if (!it->window)
                m_watched.erase(it);
            else if (xcb_connection_t* c = xcbConnection())
                findFrame(c, client, *it);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    struct Watched {
        QPointer<QWidget> window;
        std::function<void()> crossed;
        xcb_window_t frame = XCB_NONE;
    };

    static void findFrame(xcb_connection_t* c, xcb_window_t client, Watched& watched)
    {
        xcb_window_t frame = XCB_NONE;
        xcb_window_t at = client;
        // A frame is a few windows deep at most.
        for (int depth = 0; depth < 8; ++depth) {
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, at), nullptr);
            if (!tree)
                break;
            const xcb_window_t parent = tree->parent;
            const xcb_window_t root = tree->root;
            std::free(tree);
            if (parent == XCB_NONE || parent == root)
                break;
            frame = parent;
            at = parent;
        }
        if (frame == watched.frame)
            return;
        if (watched.frame != XCB_NONE)
            selectEvents(c, watched.frame, 0);
        watched.frame = frame;
        if (frame != XCB_NONE)
            selectEvents(c, frame, XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW);
        xcb_flush(c);
    }

    QHash<xcb_window_t, Watched> m_watched;
    bool m_installed = false;
};

X11WindowEffects::X11WindowEffects() : m_frames(std::make_unique<FrameCrossings>()) {}

X11WindowEffects::~X11WindowEffects() = default;

bool X11WindowEffects::watchFrame(QWidget& window, std::function<void()> crossed)
{
    return m_frames->watch(window, std::move(crossed));
}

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

void X11WindowEffects::placeAsNew(QWidget& window)
{
    // A window manager puts a new window at the top left, where the
    // desktop's icons start (XFCE, KDE Plasma, LXQt): the top right of the
    // free area, clear of the panels, is where they are not.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        window.move(free.x() + free.width() - window.frameGeometry().width(), free.y());
    }
}

bool X11WindowEffects::startMove(QWidget& window)
{
    QWindow* handle = window.windowHandle();
    return handle && handle->startSystemMove();
}
