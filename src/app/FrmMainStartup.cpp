// The load step of the main window.

#include "app/FrmMain.h"
#include "hotkeys/ModHotKey.h"
#include "platform/Clock.h"
#include "settings/ModReg.h"
#include "timing/TimeText.h"
#include "ui/AppFiles.h"
#include "ui/Skin.h"
#include "ui/Tray.h"
#include "ui/WindowPlacement.h"
#include "ui/texts.h"
#include "tools/DeskTools.h"
#include "ui_FrmMain.h"

#include <QApplication>

void FrmMain::load(const QString& storeNotice)
{
    Skin::attach(*qApp, AppFiles::asset(QStringLiteral("adamant.she")));
    m_closeToTray = 1;
    m_ui->label2_0->setText(TimeText::clock(m_platform.clock.now().time()));
    m_tray.add(AppText::TrayTip, windowIcon(), m_menus->trayMenu());
    centreOnScreen(*this);

    bool startHidden = false;
    if (!m_reg.GetFirstRunMark().isEmpty()) {
        // Any later run starts in the tray, unless the desktop has no tray:
        // then the window stays up so the user can always reach the program.
        if (m_tray.isAvailable()) {
            startHidden = true;
            balloon(AppText::Started);
        }
    } else {
        m_reg.InitDefaultSettings();
        m_reg.MarkFirstRunDone();
    }
    if (!storeNotice.isEmpty())
        m_tray.balloon(AppText::Tip, storeNotice, Tray::Information);

    // The reminder, the timed power action, the desktop tools and the
    // hotkeys are brought back here, in that order, as they come in.
    rearmPromt();
    rearmShut();
    m_tools->openAtStartup();

    m_modHotKey->registerStored();
    noteMissingHotkeys();

    tickClock();
    if (startHidden)
        hide();
    else
        show();
}
