#include "hotkeys/HotkeyTable.h"

#include "platform/CodePage.h"
#include "platform/Hotkeys.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"

namespace {
QString valueName(int row, const char* field)
{
    return QString::number(row) + QLatin1String(field);
}

// A key text's first character, a whole one even when it takes two code units.
QString firstCharacter(const QString& text)
{
    if (text.isEmpty())
        return {};
    return text.left(text.front().isHighSurrogate() ? 2 : 1);
}
} // namespace

bool HotkeyRow::enabled() const
{
    return ch == Stored::Ticked;
}

namespace HotkeyTable {

std::uint32_t modifierFlag(const QString& text)
{
    if (text == QLatin1String("Ctrl"))
        return Hotkeys::Control;
    if (text == QLatin1String("Alt"))
        return Hotkeys::Alt;
    if (text == QLatin1String("Shift"))
        return Hotkeys::Shift;
    if (text == QLatin1String("Win"))
        return Hotkeys::Win;
    return Hotkeys::NoModifier;
}

std::optional<int> keyCode(const QString& keyText, const CodePage& codePage)
{
    const QByteArray bytes = codePage.fromUnicode(firstCharacter(keyText));
    if (bytes.isEmpty())
        return std::nullopt;
    const auto lead = static_cast<unsigned char>(bytes.at(0));
    if (bytes.size() == 1)
        return lead;
    // A double-byte character's code is its two bytes read as a signed
    // 16-bit number, so it is always negative and never a key.
    const auto trail = static_cast<unsigned char>(bytes.at(1));
    return static_cast<std::int16_t>((lead << 8) | trail);
}

QString comboText(const QString& modifierText, const QString& keyText)
{
    const QString key = firstCharacter(keyText);
    if (modifierFlag(modifierText) == Hotkeys::NoModifier)
        return key;
    return modifierText + u'+' + key;
}

HotkeyRow readRow(ModReg& reg, int row)
{
    return {reg.RegReadString(Registry::LocalMachine, Key::FastKey, valueName(row, "ch")),
            reg.RegReadString(Registry::LocalMachine, Key::FastKey, valueName(row, "co")),
            reg.RegReadString(Registry::LocalMachine, Key::FastKey, valueName(row, "tx"))};
}

bool writeRow(ModReg& reg, int row, const HotkeyRow& values)
{
    return reg.RegWriteString(Registry::LocalMachine, Key::FastKey, valueName(row, "ch"),
                              values.ch) &&
           reg.RegWriteString(Registry::LocalMachine, Key::FastKey, valueName(row, "co"),
                              values.co) &&
           reg.RegWriteString(Registry::LocalMachine, Key::FastKey, valueName(row, "tx"),
                              values.tx);
}

} // namespace HotkeyTable
