// The main window's ways to the desktop clock, the desktop note and the
// countdown timer: buttons, tray menu entries and hotkeys 5 to 7.

#include "app/FrmMain.h"
#include "hotkeys/ModHotKey.h"
#include "tools/DeskTools.h"
#include "ui_FrmMain.h"

#include <QAction>

void FrmMain::setUpTools()
{
    m_tools = std::make_unique<DeskTools>(m_platform, m_reg, m_menus->clockMenu());
    DeskTools* tools = m_tools.get();

    const auto onItem = [this, tools](const char* name, void (DeskTools::*slot)()) {
        connect(m_menus->item(QLatin1String(name)), &QAction::triggered, tools, slot);
    };
    onItem("MMnuClock", &DeskTools::toggleClock);
    onItem("MMnuNote", &DeskTools::toggleNote);
    onItem("MMnuDjs", &DeskTools::showTimer);
    connect(m_ui->CmdLock, &QPushButton::clicked, tools, &DeskTools::toggleClock);
    connect(m_ui->CmdNote, &QPushButton::clicked, tools, &DeskTools::toggleNote);
    connect(m_ui->CmdCount, &QPushButton::clicked, tools, &DeskTools::showTimer);

    m_modHotKey->setAction(HotkeyTable::Countdown, [tools] { tools->showTimer(); });
    m_modHotKey->setAction(HotkeyTable::DeskNote, [tools] { tools->showNote(); });
    m_modHotKey->setAction(HotkeyTable::DeskClock, [tools] { tools->showClock(); });
}
