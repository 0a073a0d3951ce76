// The main window's part of the period shutdown: the checker Timer1, the
// status label LblGuaji and the dialog.

#include "app/FrmMain.h"
#include "app/WindowOpener.h"
#include "period/FrmPart.h"
#include "period/PeriodShutdown.h"
#include "period/texts.h"
#include "power/SHutDown.h"
#include "ui_FrmMain.h"

#include <QAction>
#include <QTimer>

namespace {
constexpr int kCheckMs = 50;
} // namespace

void FrmMain::setupPart()
{
    m_part = std::make_unique<PeriodShutdown>(m_platform.clock, m_reg, m_platform.power);
    connect(m_part.get(), &PeriodShutdown::refused, this,
            [this](const Power::Result& result) { reportPower(SHutDown::ShutDownStyle, result); });

    // From the moment the window exists: a computer started inside a
    // forbidden window is shut down as soon as the program runs.
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(kCheckMs);
    connect(m_timer1, &QTimer::timeout, this, &FrmMain::tickPart);
    m_timer1->start();

    auto openDialog = [this] { openWindow(m_frmPart, m_reg, this); };
    connect(m_ui->CmdForbid, &QPushButton::clicked, this, openDialog);
    connect(m_menus->item(QStringLiteral("MMnuSection")), &QAction::triggered, this, openDialog);
}

void FrmMain::tickPart()
{
    const PeriodShutdown::Outcome outcome = m_part->tick();
    // The label tells the truth of this tick, also once no window is
    // enabled any more.
    m_ui->LblGuaji->setText(outcome.enabled ? PartText::Enabled : PartText::Disabled);
}
