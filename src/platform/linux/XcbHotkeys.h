#pragma once

#include "platform/Hotkeys.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>

#include <cstdint>

struct xcb_connection_t;
struct _XCBKeySymbols; // xcb_key_symbols_t

// Hotkeys as key grabs on the root window of the X display that Qt is
// connected to. Each combination is grabbed once for every state of Caps
// Lock and Num Lock, so it answers whatever the lock lights show. Without
// an X connection (Wayland without XWayland, offscreen) nothing can be
// registered.
class XcbHotkeys final : public Hotkeys, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit XcbHotkeys(QObject* parent = nullptr);
    ~XcbHotkeys() override;

    bool registerHotkey(int id, std::uint32_t modifiers, int key) override;
    void unregisterHotkey(int id) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab {
        std::uint32_t hotkeyModifiers = 0;
        int key = 0;
        std::uint16_t modifiers = 0;
        QList<std::uint8_t> keycodes;
    };
    void readKeyboard();
    // Where the hotkey's keys sit on today's keyboard map; false when the
    // map has no such key.
    bool place(Grab& g) const;
    // The lock modifiers a grab is repeated under, for a Num Lock bit.
    static QList<std::uint16_t> lockStates(std::uint16_t numLockBit);
    bool grab(const Grab& g);
    void ungrab(const Grab& g, std::uint16_t numLockBit);
    bool isKeyboardChange(const void* event) const;
    void followKeyboardChange();

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    _XCBKeySymbols* m_symbols = nullptr;
    std::uint16_t m_altBit = 0;
    std::uint16_t m_superBit = 0;
    std::uint16_t m_numLockBit = 0;
    std::uint8_t m_xkbFirstEvent = 0;
    bool m_keyboardChangePending = false;
    QHash<int, Grab> m_grabs;
};
