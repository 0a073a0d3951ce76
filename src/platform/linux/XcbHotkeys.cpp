#include "platform/linux/XcbHotkeys.h"

#include "platform/linux/X11KeyMap.h"

#include <QGuiApplication>

#include <cstdlib>
#include <memory>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {
// The modifier bits a key press reports that are not part of a hotkey.
constexpr std::uint16_t kCombinationBits = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL |
                                           XCB_MOD_MASK_1 | XCB_MOD_MASK_2 | XCB_MOD_MASK_3 |
                                           XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using XcbReply = std::unique_ptr<T, FreeDeleter>;
} // namespace

XcbHotkeys::XcbHotkeys(QObject* parent) : Hotkeys(parent)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    m_connection = x11->connection();
    // Qt opens the display's default screen; a desktop of one screen per
    // display (all of today's) has its root first.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    readKeyboard();
    // Qt follows the keyboard through XKB, and a client that does gets XKB's
    // notices of a new keyboard map instead of the core one.
    const XcbReply<xcb_query_extension_reply_t> xkb(xcb_query_extension_reply(
        m_connection, xcb_query_extension(m_connection, 9, "XKEYBOARD"), nullptr));
    if (xkb && xkb->present)
        m_xkbFirstEvent = xkb->first_event;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

XcbHotkeys::~XcbHotkeys()
{
    if (!m_connection)
        return;
    for (const Grab& g : std::as_const(m_grabs))
        ungrab(g, m_numLockBit);
    xcb_flush(m_connection);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    xcb_key_symbols_free(m_symbols);
}

void XcbHotkeys::readKeyboard()
{
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
    m_symbols = xcb_key_symbols_alloc(m_connection);

    // Which of Mod1…Mod5 carries Alt, the Windows key and Num Lock depends
    // on the keyboard map; ask the server, falling back on the usual places.
    X11KeyMap::ModifierBits usual;
    m_altBit = usual.alt;
    m_superBit = usual.super;
    m_numLockBit = XCB_MOD_MASK_2;

    const XcbReply<xcb_get_modifier_mapping_reply_t> map(xcb_get_modifier_mapping_reply(
        m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!map)
        return;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    auto bitOf = [&](xcb_keysym_t sym) -> std::uint16_t {
        const std::unique_ptr<xcb_keycode_t, FreeDeleter> wanted(
            xcb_key_symbols_get_keycode(m_symbols, sym));
        if (!wanted)
            return 0;
        // Shift, Lock and Control are fixed; only Mod1…Mod5 can move.
        for (int mod = 3; mod < 8; ++mod) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[mod * perModifier + i];
                for (const xcb_keycode_t* w = wanted.get(); code && *w; ++w) {
                    if (*w == code)
                        return static_cast<std::uint16_t>(1u << mod);
                }
            }
        }
        return 0;
    };
    if (const auto bit = bitOf(XK_Alt_L))
        m_altBit = bit;
    if (const auto bit = bitOf(XK_Super_L))
        m_superBit = bit;
    m_numLockBit = bitOf(XK_Num_Lock);
}

QList<std::uint16_t> XcbHotkeys::lockStates(std::uint16_t numLockBit)
{
    QList<std::uint16_t> states{0, XCB_MOD_MASK_LOCK};
    if (numLockBit)
        states << numLockBit << static_cast<std::uint16_t>(numLockBit | XCB_MOD_MASK_LOCK);
    return states;
}

bool XcbHotkeys::grab(const Grab& g)
{
    QList<xcb_void_cookie_t> cookies;
    for (const std::uint8_t keycode : g.keycodes) {
        for (const std::uint16_t lock : lockStates(m_numLockBit))
            cookies << xcb_grab_key_checked(m_connection, 1, m_root, g.modifiers | lock, keycode,
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
    bool ok = true;
    for (const xcb_void_cookie_t cookie : std::as_const(cookies)) {
        const XcbReply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
        // BadAccess: another program holds the combination.
        if (error)
            ok = false;
    }
    if (!ok)
        ungrab(g, m_numLockBit);
    return ok;
}

void XcbHotkeys::ungrab(const Grab& g, std::uint16_t numLockBit)
{
    // Releasing what another program holds is harmless: a client can only
    // release its own grabs.
    for (const std::uint8_t keycode : g.keycodes) {
        for (const std::uint16_t lock : lockStates(numLockBit))
            xcb_ungrab_key(m_connection, keycode, m_root, g.modifiers | lock);
    }
}

bool XcbHotkeys::place(Grab& g) const
{
    g.keycodes.clear();
    const std::uint32_t sym = X11KeyMap::keysym(g.key);
    if (sym == 0)
        return false;
    g.modifiers = X11KeyMap::modifierMask(g.hotkeyModifiers, {m_altBit, m_superBit});
    const std::unique_ptr<xcb_keycode_t, FreeDeleter> codes(
        xcb_key_symbols_get_keycode(m_symbols, sym));
    for (const xcb_keycode_t* c = codes.get(); c && *c != XCB_NO_SYMBOL; ++c)
        g.keycodes << *c;
    return !g.keycodes.isEmpty();
}

bool XcbHotkeys::registerHotkey(int id, std::uint32_t modifiers, int key)
{
    unregisterHotkey(id);
    if (!m_connection)
        return false;
    Grab g;
    g.hotkeyModifiers = modifiers;
    g.key = key;
    if (!place(g))
        return false;
    // X lets a program grab what it holds already, so two ids with one
    // combination have to be caught here.
    for (const Grab& other : std::as_const(m_grabs)) {
        if (other.modifiers != g.modifiers)
            continue;
        for (const std::uint8_t c : g.keycodes) {
            if (other.keycodes.contains(c))
                return false;
        }
    }
    if (!grab(g))
        return false;
    m_grabs.insert(id, g);
    return true;
}

void XcbHotkeys::unregisterHotkey(int id)
{
    const auto it = m_grabs.constFind(id);
    if (it == m_grabs.constEnd())
        return;
    ungrab(*it, m_numLockBit);
    xcb_flush(m_connection);
    m_grabs.erase(it);
}

bool XcbHotkeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    if (isKeyboardChange(event)) {
        // One change of layout brings several notices; act once, after them.
        if (!m_keyboardChangePending) {
            m_keyboardChangePending = true;
            QMetaObject::invokeMethod(
                this, [this] { followKeyboardChange(); }, Qt::QueuedConnection);
        }
        return false;
    }
    if (type != XCB_KEY_PRESS)
        return false;
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (press->event != m_root)
        return false;
    const auto lockBits = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | m_numLockBit);
    const auto pressed = static_cast<std::uint16_t>(press->state & kCombinationBits & ~lockBits);
    for (auto it = m_grabs.constBegin(); it != m_grabs.constEnd(); ++it) {
        if (it->modifiers == pressed && it->keycodes.contains(press->detail)) {
            // Run the action after Qt has finished with this event, not
            // from inside its event dispatch.
            QMetaObject::invokeMethod(
                this, [this, id = it.key()] { Q_EMIT activated(id); }, Qt::QueuedConnection);
            break;
        }
    }
    // Qt still sees the press, which keeps its idea of the user's last
    // input time current, so the window the hotkey opens may take the focus.
    return false;
}

bool XcbHotkeys::isKeyboardChange(const void* message) const
{
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY)
        return static_cast<const xcb_mapping_notify_event_t*>(message)->request !=
               XCB_MAPPING_POINTER;
    // An XKB event carries its own kind in its second byte: 0 a new
    // keyboard, 1 a changed map.
    if (m_xkbFirstEvent != 0 && type == m_xkbFirstEvent)
        return event->pad0 == 0 || event->pad0 == 1;
    return false;
}

void XcbHotkeys::followKeyboardChange()
{
    m_keyboardChangePending = false;
    // Keys move when the layout changes (a German map swaps Y and Z). The
    // same notice also comes whenever typing moves to another keyboard
    // device, with nothing moved: a grab whose keys stay put is left alone,
    // so no press can slip through while it is let go and taken again.
    const std::uint16_t oldNumLockBit = m_numLockBit;
    readKeyboard();
    for (auto it = m_grabs.begin(); it != m_grabs.end();) {
        Grab moved = *it;
        const bool placed = place(moved);
        if (placed && m_numLockBit == oldNumLockBit && moved.modifiers == it->modifiers &&
            moved.keycodes == it->keycodes) {
            ++it;
            continue;
        }
        ungrab(*it, oldNumLockBit);
        if (placed && grab(moved)) {
            *it = moved;
            ++it;
        } else {
            it = m_grabs.erase(it);
        }
    }
    xcb_flush(m_connection);
}
