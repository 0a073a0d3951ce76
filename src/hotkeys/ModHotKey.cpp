#include "hotkeys/ModHotKey.h"

#include "platform/Hotkeys.h"

ModHotKey::ModHotKey(Hotkeys& hotkeys, ModReg& reg, const CodePage& codePage, QObject* parent)
    : QObject(parent), m_hotkeys(hotkeys), m_reg(reg), m_codePage(codePage)
{
    connect(&m_hotkeys, &Hotkeys::activated, this, &ModHotKey::onActivated);
}

ModHotKey::~ModHotKey()
{
    releaseAll();
}

void ModHotKey::setAction(int id, std::function<void()> action)
{
    m_actions.insert(id, std::move(action));
}

void ModHotKey::onActivated(int id)
{
    if (id < 1 || id > HotkeyTable::RowCount)
        return;
    const auto action = m_actions.value(id);
    if (action)
        action();
}

bool ModHotKey::HotKeySet(int id, const QString& modifierText, int keyCode, Action action)
{
    if (action == Action::Del) {
        if (m_held.remove(id))
            m_hotkeys.unregisterHotkey(id);
        return true;
    }
    if (m_released)
        return false;
    const Combination wanted{HotkeyTable::modifierFlag(modifierText), keyCode};
    const auto held = m_held.constFind(id);
    if (held != m_held.constEnd() && *held == wanted)
        return true;
    m_held.remove(id);
    if (!m_hotkeys.registerHotkey(id, wanted.modifiers, wanted.key))
        return false;
    m_held.insert(id, wanted);
    return true;
}

std::optional<ModHotKey::Combination> ModHotKey::combinationOf(const HotkeyRow& row) const
{
    // A ticked row with an empty key box names no key; registering the bare
    // modifier instead would take a key the user never chose.
    if (!row.enabled())
        return std::nullopt;
    const std::optional<int> key = HotkeyTable::keyCode(row.tx, m_codePage);
    if (!key)
        return std::nullopt;
    return Combination{HotkeyTable::modifierFlag(row.co), *key};
}

int ModHotKey::holderOf(const Combination& combination) const
{
    for (auto it = m_held.constBegin(); it != m_held.constEnd(); ++it) {
        if (it.value() == combination)
            return it.key();
    }
    return 0;
}

void ModHotKey::registerStored()
{
    Rows rows;
    for (int n = 0; n < HotkeyTable::RowCount; ++n)
        rows[static_cast<std::size_t>(n)] = HotkeyTable::readRow(m_reg, n);
    apply(rows);
}

bool ModHotKey::isAvailable() const
{
    return m_hotkeys.isAvailable();
}

void ModHotKey::apply(const Rows& rows)
{
    // Where no hotkey can work, the user is told so once, not that each
    // combination failed.
    if (m_released || !isAvailable())
        return;
    // Release what changes before taking anything, so two rows that swap
    // their combinations do not find each other's still held.
    for (int n = 0; n < HotkeyTable::RowCount; ++n) {
        const int id = n + 1;
        const auto wanted = combinationOf(rows[static_cast<std::size_t>(n)]);
        const auto held = m_held.constFind(id);
        if (held != m_held.constEnd() && (!wanted || *held != *wanted))
            HotKeySet(id, {}, 0, Action::Del);
    }
    QStringList failed;
    for (int n = 0; n < HotkeyTable::RowCount; ++n) {
        const HotkeyRow& row = rows[static_cast<std::size_t>(n)];
        const auto wanted = combinationOf(row);
        if (!wanted || HotKeySet(n + 1, row.co, wanted->key, Action::Add))
            continue;
        const QString combination = HotkeyTable::comboText(row.co, row.tx);
        if (const int holder = holderOf(*wanted))
            Q_EMIT heldByOwnRow(combination, holder);
        else
            failed << combination;
    }
    if (!failed.isEmpty())
        Q_EMIT registrationFailed(failed);
}

void ModHotKey::releaseAll()
{
    for (int id = 1; id <= HotkeyTable::RowCount; ++id)
        HotKeySet(id, {}, 0, Action::Del);
    m_released = true;
}
