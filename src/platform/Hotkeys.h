#pragma once

#include <QObject>

#include <cstdint>

// System-wide key combinations: each one is held under an id and reported by
// activated(id) whenever it is pressed, whichever program has the focus.
class Hotkeys : public QObject {
    Q_OBJECT
public:
    // One modifier per hotkey, with the values the Windows hotkey call takes.
    enum Modifier : std::uint32_t { NoModifier = 0, Alt = 1, Control = 2, Shift = 4, Win = 8 };

    using QObject::QObject;

    // key is a Windows virtual-key code: '0'–'9' and 'A'–'Z' are their own
    // codes, 0x60–0x69 the keypad digits, 0x70 F1, and so on. An id that is
    // held already gives up its old combination first. False when the key
    // does not exist on this keyboard or the combination is held by another
    // id or another program; the id then holds nothing.
    virtual bool registerHotkey(int id, std::uint32_t modifiers, int key) = 0;
    // Releases the id's combination; an id that holds none is left alone.
    virtual void unregisterHotkey(int id) = 0;

    // False where this session lets no program take system-wide keys (a
    // Wayland desktop without the global shortcuts portal): nothing can be
    // registered, and the user has to be told why rather than once per key.
    virtual bool isAvailable() const { return true; }

Q_SIGNALS:
    void activated(int id);
};
