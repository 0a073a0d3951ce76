#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class CodePage;
class ModReg;

// The eight hotkey rows as stored under FastKey: row n is "nch" (ticked,
// "1"/"0"), "nco" (modifier text) and "ntx" (key text), and holds id n + 1.
struct HotkeyRow {
    QString ch;
    QString co;
    QString tx;

    bool enabled() const;
};

namespace HotkeyTable {

constexpr int RowCount = 8;

// What each id opens; row n holds id n + 1.
enum Id {
    MainWindow = 1,
    Lunar,
    NetTime,
    Screenshot,
    Countdown,
    DeskNote,
    DeskClock,
    About,
};

// "Ctrl", "Alt", "Shift" and "Win", exactly so; any other text is no
// modifier at all.
std::uint32_t modifierFlag(const QString& modifierText);

// The virtual-key code of a key text: the code of its first character in
// code page 936, a double-byte character giving a negative number (no key).
// Nothing for an empty text, which names no key.
std::optional<int> keyCode(const QString& keyText, const CodePage& codePage);

// How a combination is named to the user: "Ctrl+1", or "A" without a
// modifier; only the first character of the key text counts.
QString comboText(const QString& modifierText, const QString& keyText);

HotkeyRow readRow(ModReg& reg, int row);
// False when the store refused any of the three values.
bool writeRow(ModReg& reg, int row, const HotkeyRow& values);

} // namespace HotkeyTable
