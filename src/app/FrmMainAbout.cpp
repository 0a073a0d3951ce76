// The help menu, the tray's "关于软件(A)" and hotkey 8: the about box and
// the read-me.

#include "about/FrmAbout.h"
#include "about/ReadMe.h"
#include "app/FrmMain.h"
#include "app/WindowOpener.h"
#include "hotkeys/ModHotKey.h"

#include <QAction>

void FrmMain::setUpAbout()
{
    for (const char* item : {"MnuAbout", "MmnuAbout"})
        connect(m_menus->item(QLatin1String(item)), &QAction::triggered, this, &FrmMain::showAbout);
    m_modHotKey->setAction(HotkeyTable::About, [this] { showAbout(); });
    connect(m_menus->item(QStringLiteral("MnuCome")), &QAction::triggered, this,
            [this] { ReadMe::open(m_platform.shell, ReadMe::path()); });
}

void FrmMain::showAbout()
{
    openWindow(m_frmAbout, m_platform.shell, m_reg, this);
}
