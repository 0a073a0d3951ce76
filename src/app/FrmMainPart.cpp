// The main window's part of the period shutdown: the service with its
// checker Timer1, the status label LblGuaji and the dialog.

#include "app/FrmMain.h"
#include "app/WindowOpener.h"
#include "period/FrmPart.h"
#include "period/PeriodService.h"
#include "period/texts.h"
#include "power/SHutDown.h"
#include "ui_FrmMain.h"

#include <QAction>

void FrmMain::setupPart()
{
    m_period =
        new PeriodService(m_platform.clock, m_reg, m_platform.power, m_platform.wakeSource, this);
    connect(m_period, &PeriodService::refused, this,
            [this](const Power::Result& result) { reportPower(SHutDown::ShutDownStyle, result); });
    // The label tells the truth of the last look, also once no window is
    // enabled any more.
    connect(m_period, &PeriodService::checked, this, [this](bool enabled) {
        m_ui->LblGuaji->setText(enabled ? PartText::Enabled : PartText::Disabled);
    });
    // From the moment the window exists.
    m_period->start();

    auto openDialog = [this] { openWindow(m_frmPart, m_reg, this); };
    connect(m_ui->CmdForbid, &QPushButton::clicked, this, openDialog);
    connect(m_menus->item(QStringLiteral("MMnuSection")), &QAction::triggered, this, openDialog);
}

void FrmMain::tickPart()
{
    m_period->check();
}
