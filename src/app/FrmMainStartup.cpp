// The load step of the main window.

#include "app/FrmMain.h"
#include "hotkeys/ModHotKey.h"
#include "platform/Clock.h"
#include "reminder/ReminderService.h"
#include "settings/ModReg.h"
#include "shutdown/ShutdownService.h"
#include "timing/TimeText.h"
#include "tools/DeskTools.h"
#include "ui/AppFiles.h"
#include "ui/Skin.h"
#include "ui/StoreError.h"
#include "ui/Tray.h"
#include "ui/WindowPlacement.h"
#include "ui/texts.h"
#include "ui_FrmMain.h"

#include <QApplication>
#include <QTimer>

void FrmMain::load(const QString& storeNotice, bool inTray)
{
    Skin::attach(*qApp, AppFiles::asset(QStringLiteral("adamant.she")));
    m_closeToTray = 1;
    m_ui->label2_0->setText(TimeText::clock(m_platform.clock.now().time()));
    m_tray.add(AppText::TrayTip, windowIcon(), m_menus->trayMenu());
    // A tray that goes away while the window waits in it would leave the
    // program out of reach: the window comes back, minimised, as the close
    // box leaves it on a desktop without a tray.
    connect(&m_tray, &Tray::availabilityChanged, this, [this](bool available) {
        if (!available && isHidden())
            showMinimized();
    });
    centreOnScreen(*this);

    const bool laterRun = !m_reg.GetFirstRunMark().isEmpty();
    QString defaultsFailure;
    if (!laterRun) {
        // The mark only with the defaults: a start cut short writes them
        // again next time instead of running on half of them.
        ModReg::WriteBatch firstRun(m_reg);
        m_reg.InitDefaultSettings();
        m_reg.MarkFirstRunDone();
        if (!firstRun.commit())
            defaultsFailure =
                AppText::DefaultsNotSaved.arg(storeErrorText(m_reg.RegLastWriteError()));
    }
    // Any later run starts in the tray, and so does a start for a command,
    // unless the desktop has no tray: then the window stays up so the user
    // can always reach the program.
    bool startHidden = false;
    if ((laterRun || inTray) && m_tray.isAvailable()) {
        startHidden = true;
        balloon(AppText::Started);
    } else if (inTray) {
        // Started at login, where the panel may not be up yet: the window
        // waits hidden for the tray, and comes up only when none came.
        startHidden = true;
        auto* wait = new QTimer(this);
        wait->setSingleShot(true);
        connect(&m_tray, &Tray::availabilityChanged, wait, [this, wait](bool available) {
            if (!available)
                return;
            wait->deleteLater();
            balloon(AppText::Started);
        });
        connect(wait, &QTimer::timeout, this, [this, wait] {
            wait->deleteLater();
            if (isHidden())
                show();
        });
        wait->start(kTrayWaitMs);
    }
    if (!storeNotice.isEmpty())
        m_tray.balloon(AppText::Tip, storeNotice, Tray::Information);
    else if (!defaultsFailure.isEmpty())
        m_tray.balloon(AppText::Tip, defaultsFailure, Tray::Information);

    // The reminder, the timed power action, the desktop tools and the
    // hotkeys are brought back here, in that order, as they come in.
    m_reminder->rearmAtStartup();
    m_shutService->rearmAtStartup();
    m_tools->openAtStartup();

    m_modHotKey->registerStored();
    noteMissingHotkeys();

    tickClock();
    if (startHidden)
        hide();
    else
        show();
}
