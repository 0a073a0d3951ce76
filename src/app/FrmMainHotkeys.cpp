// The main window's global hotkeys and the two settings dialogs of its
// "设置(&S)" menu.

#include "app/FrmMain.h"
#include "app/WindowOpener.h"
#include "hotkeys/FrmSet.h"
#include "hotkeys/ModHotKey.h"
#include "hotkeys/texts.h"
#include "setmain/FrmSetMain.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "ui/Tray.h"
#include "ui/texts.h"

#include <QAction>

void FrmMain::setUpHotkeys()
{
    m_modHotKey = std::make_unique<ModHotKey>(m_platform.hotkeys, m_reg, m_platform.codePage);
    connect(m_modHotKey.get(), &ModHotKey::registrationFailed, this,
            [this](const QStringList& combinations) {
                m_tray.balloon(
                    AppText::Tip,
                    HotkeyText::RegisterFailed.arg(combinations.join(HotkeyText::Separator)),
                    Tray::Information);
            });
    connect(m_modHotKey.get(), &ModHotKey::heldByOwnRow, this,
            [this](const QString& combination, int heldBy) {
                const QString row = HotkeyText::RowNames.at(static_cast<std::size_t>(heldBy - 1));
                m_tray.balloon(AppText::Tip, HotkeyText::HeldByOwnRow.arg(combination, row),
                               Tray::Information);
            });

    m_modHotKey->setAction(HotkeyTable::MainWindow, [this] { restoreByHotkey(); });
    m_modHotKey->setAction(HotkeyTable::Lunar, [this] { showNongLi(); });
    m_modHotKey->setAction(HotkeyTable::NetTime, [this] { openTimeDialog(); });
    m_modHotKey->setAction(HotkeyTable::Screenshot, [this] { launchScreenshot(); });
    // The desktop tools bind theirs in setUpTools(), the about box in
    // setUpAbout().

    const auto open = [this](const char* item, void (FrmMain::*slot)()) {
        connect(m_menus->item(QLatin1String(item)), &QAction::triggered, this, slot);
    };
    open("MnuKey", &FrmMain::openHotkeyDialog);
    open("MnuHotKey", &FrmMain::openHotkeyDialog);
    open("MnuSetSys", &FrmMain::openSettingsDialog);
}

void FrmMain::restoreByHotkey()
{
    showMainWindow();
    balloon(HotkeyText::Restored);
}

void FrmMain::noteMissingHotkeys()
{
    if (m_modHotKey->isAvailable())
        return;
    // Kept in the store, so the note comes once and not at every start.
    const QString noted = QStringLiteral("HotKeyNote");
    if (m_reg.RegReadString(Registry::LocalMachine, Key::Main, noted) == Stored::Ticked)
        return;
    m_tray.balloon(AppText::Tip, HotkeyText::NoGlobalShortcuts, Tray::Information);
    m_reg.RegWriteString(Registry::LocalMachine, Key::Main, noted, Stored::Ticked);
}

void FrmMain::openHotkeyDialog()
{
    openWindow(m_frmSet, m_reg, m_tray, *m_modHotKey, this);
}

void FrmMain::openSettingsDialog()
{
    openWindow(m_frmSetMain, m_reg, m_platform.autostart, m_tray, this);
}
