#pragma once

#include "hotkeys/HotkeyTable.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class CodePage;
class Hotkeys;
class ModReg;

// The program's eight global hotkeys. It lives as long as the main window,
// so a hotkey answers from start-up until the program ends, whether or not
// the hotkey dialog is open.
class ModHotKey : public QObject {
    Q_OBJECT
public:
    enum class Action { Add, Del };
    using Rows = std::array<HotkeyRow, HotkeyTable::RowCount>;

    ModHotKey(Hotkeys& hotkeys, ModReg& reg, const CodePage& codePage, QObject* parent = nullptr);
    ~ModHotKey() override;

    // What a hotkey id does; an id without an action does nothing.
    void setAction(int id, std::function<void()> action);

    // Takes or releases one combination; false when it could not be taken.
    // Taking an id again with the same combination changes nothing.
    bool HotKeySet(int id, const QString& modifierText, int keyCode, Action action);

    // Start-up: every row stored ticked.
    void registerStored();
    // The hotkey dialog closed: ticked rows hold their combinations from now
    // on, unticked ones hold none.
    void apply(const Rows& rows);
    // Exit: every combination goes back, and none is taken after this.
    void releaseAll();

    bool isRegistered(int id) const { return m_held.contains(id); }
    // False in a session where no hotkey can work at all (see Hotkeys).
    bool isAvailable() const;

Q_SIGNALS:
    // Combinations a pass could not take because something outside the
    // program holds them, once per pass, e.g. "Ctrl+1".
    void registrationFailed(const QStringList& combinations);
    // A combination that another of our own rows holds (id heldBy), so the
    // row that asked for it too has none.
    void heldByOwnRow(const QString& combination, int heldBy);

private:
    struct Combination {
        std::uint32_t modifiers;
        int key;
        bool operator==(const Combination&) const = default;
    };
    std::optional<Combination> combinationOf(const HotkeyRow& row) const;
    int holderOf(const Combination& combination) const;
    void onActivated(int id);

    Hotkeys& m_hotkeys;
    ModReg& m_reg;
    const CodePage& m_codePage;
    QHash<int, Combination> m_held;
    QHash<int, std::function<void()>> m_actions;
    bool m_released = false;
};
