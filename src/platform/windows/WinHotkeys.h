#pragma once

#include "platform/Hotkeys.h"

#include <QHash>

#include <cstdint>

// Hotkeys through RegisterHotKey on a hidden message-only window of this
// thread. Windows posts WM_HOTKEY to that window, and its window procedure
// hears it whichever loop dispatches it: Qt's, or the one of a native
// dialog that is open at the time.
class WinHotkeys final : public Hotkeys {
    Q_OBJECT
public:
    explicit WinHotkeys(QObject* parent = nullptr);
    ~WinHotkeys() override;

    // Ids 0 to 0xBFFF: the range Windows gives a program's own hotkeys.
    bool registerHotkey(int id, std::uint32_t modifiers, int key) override;
    void unregisterHotkey(int id) override;

    // The window WM_HOTKEY goes to, as a number (an HWND).
    std::uintptr_t window() const { return m_window; }
    // What the window does with a WM_HOTKEY of this id.
    void pressed(int id);

private:
    struct Combination {
        std::uint32_t modifiers = 0;
        int key = 0;
        bool operator==(const Combination&) const = default;
    };

    std::uintptr_t m_window = 0;
    QHash<int, Combination> m_held;
};
