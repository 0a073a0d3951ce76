// The main window's part of the timed power action: it builds the service
// that counts down and acts, and shows what the service signals in the
// status labels, the warning card and a balloon; the dialog, and the menu
// items that shut down or restart at once.

#include "app/FrmMain.h"
#include "app/WindowOpener.h"
#include "power/FrmShutPromt.h"
#include "power/SHutDown.h"
#include "power/texts.h"
#include "shutdown/FrmShut.h"
#include "shutdown/ShutdownService.h"
#include "shutdown/texts.h"
#include "timing/TimeText.h"
#include "ui/ClickLabel.h"
#include "ui/Dialogs.h"
#include "ui/Tray.h"
#include "ui_FrmMain.h"

#include <QAction>

void FrmMain::setupShut()
{
    // A child of the window, so its timers are found by their names on the
    // window, as every other timer of the program is.
    m_shutService =
        new ShutdownService(m_platform.clock, m_platform.idleTime, m_reg, m_platform.power, this);
    ShutdownService* service = m_shutService;

    connect(service, &ShutdownService::armed, this, [this](std::int32_t seconds) {
        // The time first: a screen reader hears the status with it.
        m_ui->Label1_0->setText(TimeText::span(seconds));
        m_ui->LblShut->setText(ShutText::Enabled);
    });
    connect(service, &ShutdownService::counted, this,
            [this](std::int32_t seconds) { m_ui->Label1_0->setText(TimeText::span(seconds)); });
    connect(service, &ShutdownService::stopped, this, [this] {
        m_ui->LblShut->setText(ShutText::Disabled);
        m_ui->Label1_0->setText(ShutText::NoTime);
    });
    // The card counts its own thirty seconds, as it always has.
    connect(service, &ShutdownService::warningDue, this,
            [this](std::int32_t) { openShutPromt()->showWarning(); });
    connect(service, &ShutdownService::dailyScheduleStarted, this,
            [this] { m_tray.balloon(ShutText::Tip, ShutText::DailyStarted, Tray::Information); });
    connect(service, &ShutdownService::refused, this, &FrmMain::reportPower);

    connect(m_ui->LblShut, &ClickLabel::doubleClicked, service, &ShutdownService::cancel);
    auto openDialog = [this] {
        FrmShut* dialog = openWindow(m_frmShut, m_platform, m_reg, this);
        connect(dialog, &FrmShut::armed, m_shutService, &ShutdownService::arm,
                Qt::UniqueConnection);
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

Power::Done FrmMain::powerAnswer(std::int16_t style)
{
    return [this, style](const Power::Result& result) { reportPower(style, result); };
}

void FrmMain::reportPower(std::int16_t style, const Power::Result& result)
{
    if (!result.ok())
        m_tray.balloon(PowerText::Tip, SHutDown::failureText(style, result), Tray::Information,
                       Tray::Critical);
}

FrmShutPromt* FrmMain::openShutPromt()
{
    // One card for the warning and the reminder; whoever needs it first
    // creates it, and with it the alert sounds.
    if (!m_shutPromt) {
        m_shutPromt = new FrmShutPromt(m_platform.sound,
                                       [this] { return m_shutService->state().ShutActionText(); });
        m_shutPromt->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_shutPromt, &FrmShutPromt::cancelRequested, m_shutService,
                &ShutdownService::cancel);
        connect(m_shutPromt, &FrmShutPromt::exitRequested, this, &FrmMain::exitProgram);
    }
    return m_shutPromt;
}

FrmShutPromt* FrmMain::shutPromt() const
{
    return m_shutPromt;
}
