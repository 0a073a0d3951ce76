// The main window's part of the timed launch: TmrRun, its status labels,
// the dialog, and opening the files when the time has come.

#include "app/FrmMain.h"
#include "app/WindowOpener.h"
#include "launch/FrmRun.h"
#include "launch/TimedLaunch.h"
#include "launch/texts.h"
#include "timing/TimeText.h"
#include "ui/ClickLabel.h"
#include "ui/Tray.h"
#include "ui_FrmMain.h"

#include <QAction>
#include <QTimer>

void FrmMain::setupRun()
{
    m_run = std::make_unique<TimedLaunch>(m_platform.clock, m_platform.shell);

    m_tmrRun = secondTimer("TmrRun", &FrmMain::tickRun);

    connect(m_ui->LblRun, &ClickLabel::doubleClicked, this, &FrmMain::cancelRun);
    auto openDialog = [this] {
        FrmRun* dialog = openWindow(m_frmRun, m_platform, m_reg, *m_run, this);
        connect(dialog, &FrmRun::armed, this, &FrmMain::armRun, Qt::UniqueConnection);
    };
    connect(m_ui->CmdRun, &QPushButton::clicked, this, openDialog);
    connect(m_menus->item(QStringLiteral("MMnuRun")), &QAction::triggered, this, openDialog);
}

void FrmMain::syncRunTimer()
{
    if (m_run->counting())
        m_tmrRun->start(m_run->msToNextTick());
    else
        m_tmrRun->stop();
}

void FrmMain::armRun(std::int32_t seconds)
{
    m_run->arm(seconds);
    m_ui->LblRun->setText(RunText::Enabled);
    m_ui->Label1_3->setText(TimeText::span(seconds));
    syncRunTimer();
}

void FrmMain::cancelRun()
{
    m_run->cancel();
    m_ui->LblRun->setText(RunText::Disabled);
    m_ui->Label1_3->setText(RunText::NoTime);
    syncRunTimer();
}

void FrmMain::tickRun()
{
    switch (m_run->tick()) {
    case Countdown::Step::None:
        break;
    case Countdown::Step::Counted:
        m_ui->Label1_3->setText(TimeText::span(m_run->RunSeconds()));
        break;
    case Countdown::Step::Fire: {
        m_ui->Label1_3->setText(RunText::NoTime);
        syncRunTimer();
        const QStringList missing = m_run->launch();
        if (!missing.isEmpty())
            m_tray.balloon(RunText::Tip, RunText::Missing.arg(missing.join(u'\n')),
                           Tray::Information);
        return;
    }
    }
    syncRunTimer();
}
