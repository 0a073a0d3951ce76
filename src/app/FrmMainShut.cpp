// The main window's part of the timed power action: TmrShut and TmrFree,
// the status labels, the warning card, the dialog, and the menu items that
// shut down or restart at once.

#include "app/FrmMain.h"
#include "app/WindowOpener.h"
#include "power/FrmShutPromt.h"
#include "power/SHutDown.h"
#include "power/texts.h"
#include "shutdown/FrmShut.h"
#include "shutdown/TimedShutdown.h"
#include "shutdown/texts.h"
#include "timing/TimeText.h"
#include "ui/ClickLabel.h"
#include "ui/Dialogs.h"
#include "ui/Tray.h"
#include "ui_FrmMain.h"

#include <QAction>
#include <QTimer>

void FrmMain::setupShut()
{
    m_shut = std::make_unique<TimedShutdown>(m_platform.clock, m_platform.idleTime, m_reg);

    m_tmrShut = secondTimer("TmrShut", &FrmMain::tickShut);

    m_tmrFree = secondTimer("TmrFree", &FrmMain::tickFree);

    connect(m_ui->LblShut, &ClickLabel::doubleClicked, this, &FrmMain::cancelShut);
    auto openDialog = [this] {
        FrmShut* dialog = openWindow(m_frmShut, m_platform, m_reg, this);
        connect(dialog, &FrmShut::armed, this, &FrmMain::armShut, Qt::UniqueConnection);
    };
    connect(m_ui->CmdShut, &QPushButton::clicked, this, openDialog);
    connect(m_menus->item(QStringLiteral("MMnuShut")), &QAction::triggered, this, openDialog);

    connect(m_menus->item(QStringLiteral("MnuShutDown")), &QAction::triggered, this, [this] {
        SHutDown::ShutdownPC(m_platform.power, true, this, powerAnswer(SHutDown::ShutDownStyle));
    });
    connect(m_menus->item(QStringLiteral("MnuReboot")), &QAction::triggered, this, [this] {
        SHutDown::RebootPC(m_platform.power, true, this, powerAnswer(SHutDown::RebootStyle));
    });
    connect(m_menus->item(QStringLiteral("MnuShutD")), &QAction::triggered, this, [this] {
        const Dialogs::Answer answer =
            Dialogs::show(this, {PowerText::ConfirmTitle, PowerText::ConfirmText,
                                 Dialogs::Icon::Question, Dialogs::Buttons::YesNo});
        if (answer == Dialogs::Answer::Yes)
            SHutDown::ShutdownPC(m_platform.power, true, this,
                                 powerAnswer(SHutDown::ShutDownStyle));
    });
}

void FrmMain::syncShutTimers()
{
    // Both timers tick just after the turn of the second, together with the
    // clock of the panel: one wake-up a second for all three. A running
    // timer is left alone (each tick restarts its own timer): restarting the
    // other one, due a moment later, would keep it from ever firing.
    if (!m_shut->counting())
        m_tmrShut->stop();
    else if (!m_tmrShut->isActive())
        m_tmrShut->start(m_shut->msToNextTick());
    if (!m_shut->watchingIdle())
        m_tmrFree->stop();
    else if (!m_tmrFree->isActive())
        m_tmrFree->start(m_shut->msToNextTick());
}

void FrmMain::armShut(const ShutSchedule::Arming& arming, const QString& actionText,
                      std::int16_t style)
{
    m_shut->arm(arming, actionText, style);
    showShutArmed();
}

void FrmMain::showShutArmed()
{
    m_ui->LblShut->setText(ShutText::Enabled);
    m_ui->Label1_0->setText(TimeText::span(m_shut->ShutSeconds()));
    // A new countdown starts its seconds now.
    m_tmrShut->stop();
    m_tmrFree->stop();
    syncShutTimers();
}

void FrmMain::cancelShut()
{
    m_shut->cancel();
    m_ui->LblShut->setText(ShutText::Disabled);
    m_ui->Label1_0->setText(ShutText::NoTime);
    syncShutTimers();
}

void FrmMain::stopShut()
{
    m_shut->cancel();
    syncShutTimers();
}

void FrmMain::tickShut()
{
    m_tmrShut->stop();
    switch (m_shut->tick()) {
    case TimedShutdown::Step::None:
        break;
    case TimedShutdown::Step::Counted:
        m_ui->Label1_0->setText(TimeText::span(m_shut->ShutSeconds()));
        break;
    case TimedShutdown::Step::Warn:
        m_ui->Label1_0->setText(TimeText::span(m_shut->ShutSeconds()));
        showShutWarning();
        break;
    case TimedShutdown::Step::Fire:
        // The labels say "stopped" before the system is asked, so a refusal
        // leaves a window that tells the truth.
        m_ui->LblShut->setText(ShutText::Disabled);
        m_ui->Label1_0->setText(ShutText::NoTime);
        syncShutTimers();
        DoShutAction();
        return;
    }
    syncShutTimers();
}

void FrmMain::tickFree()
{
    m_tmrFree->stop();
    m_shut->watchIdle();
    syncShutTimers();
}

void FrmMain::DoShutAction()
{
    const std::int16_t style = m_shut->ShutStyle();
    SHutDown::DoShutAction(m_platform.power, style, this, powerAnswer(style));
}

Power::Done FrmMain::powerAnswer(std::int16_t style)
{
    return [this, style](const Power::Result& result) { reportPower(style, result); };
}

void FrmMain::reportPower(std::int16_t style, const Power::Result& result)
{
    if (!result.ok())
        m_tray.balloon(PowerText::Tip, SHutDown::failureText(style, result), Tray::Information);
}

FrmShutPromt* FrmMain::openShutPromt()
{
    // One card for the warning and the reminder; whoever needs it first
    // creates it, and with it the alert sounds.
    if (!m_shutPromt) {
        m_shutPromt =
            new FrmShutPromt(m_platform.sound, [this] { return m_shut->ShutActionText(); });
        m_shutPromt->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_shutPromt, &FrmShutPromt::cancelRequested, this, &FrmMain::cancelShut);
        connect(m_shutPromt, &FrmShutPromt::exitRequested, this, &FrmMain::exitProgram);
    }
    return m_shutPromt;
}

void FrmMain::showShutWarning()
{
    openShutPromt()->showWarning();
}

FrmShutPromt* FrmMain::shutPromt() const
{
    return m_shutPromt;
}

void FrmMain::rearmShut()
{
    if (m_shut->rearmAtStartup())
        m_tray.balloon(ShutText::Tip, ShutText::DailyStarted, Tray::Information);
    if (m_shut->counting())
        showShutArmed();
}
