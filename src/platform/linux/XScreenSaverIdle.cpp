#include "platform/linux/XScreenSaverIdle.h"

#include <QGuiApplication>

#include <cstdlib>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

XScreenSaverIdle::XScreenSaverIdle()
{
    // Under XWayland the X server sees only the input that goes to X
    // programs: the user could type for hours in a Wayland window and
    // still look idle. Such a session cannot tell idle time.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
        qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        return;

    // qGuiApp is a plain cast of the application object: only a GUI
    // application has a connection to the X server.
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection, &xcb_screensaver_id);
    if (!extension || !extension->present)
        return;
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (!screens.rem)
        return;
    m_connection = connection;
    m_root = screens.data->root;
}

std::optional<std::int64_t> XScreenSaverIdle::idleMs() const
{
    if (!m_connection)
        return std::nullopt;
    auto* connection = static_cast<xcb_connection_t*>(m_connection);
    xcb_screensaver_query_info_reply_t* info = xcb_screensaver_query_info_reply(
        connection, xcb_screensaver_query_info(connection, m_root), nullptr);
    if (!info)
        return std::nullopt;
    const std::int64_t idle = info->ms_since_user_input;
    std::free(info);
    return idle;
}
