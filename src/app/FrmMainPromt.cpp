// The main window's part of the timed reminder: TmrPromt, its status
// labels, the dialog, and the card that shows the due reminder.

#include "app/FrmMain.h"
#include "app/WindowOpener.h"
#include "power/FrmShutPromt.h"
#include "reminder/FrmPromt.h"
#include "reminder/TimedReminder.h"
#include "reminder/texts.h"
#include "timing/TimeText.h"
#include "ui/ClickLabel.h"
#include "ui_FrmMain.h"

#include <QAction>
#include <QTimer>

void FrmMain::setupPromt()
{
    m_promt = std::make_unique<TimedReminder>(m_platform.clock, m_reg);

    m_tmrPromt = secondTimer("TmrPromt", &FrmMain::tickPromt);

    connect(m_ui->LblPromt, &ClickLabel::doubleClicked, this, &FrmMain::cancelPromt);
    auto openDialog = [this] {
        FrmPromt* dialog = openWindow(m_frmPromt, m_platform, m_reg, this);
        connect(dialog, &FrmPromt::armed, this, &FrmMain::armPromt, Qt::UniqueConnection);
    };
    connect(m_ui->CmdPromt, &QPushButton::clicked, this, openDialog);
    connect(m_menus->item(QStringLiteral("MMnuPromt")), &QAction::triggered, this, openDialog);
}

void FrmMain::syncPromtTimer()
{
    if (m_promt->counting())
        m_tmrPromt->start(m_promt->msToNextTick());
    else
        m_tmrPromt->stop();
}

void FrmMain::armPromt(std::int32_t seconds)
{
    m_promt->arm(seconds);
    showPromtArmed();
}

void FrmMain::showPromtArmed()
{
    m_ui->LblPromt->setText(PromtText::Enabled);
    m_ui->Label1_1->setText(TimeText::span(m_promt->PromtSeconds()));
    syncPromtTimer();
}

void FrmMain::cancelPromt()
{
    m_promt->cancel();
    m_ui->LblPromt->setText(PromtText::Disabled);
    m_ui->Label1_1->setText(PromtText::NoTime);
    syncPromtTimer();
}

void FrmMain::tickPromt()
{
    switch (m_promt->tick()) {
    case Countdown::Step::None:
        break;
    case Countdown::Step::Counted:
        m_ui->Label1_1->setText(TimeText::span(m_promt->PromtSeconds()));
        break;
    case Countdown::Step::Fire:
        // The status stays "enabled" until the label is double-clicked or
        // a new reminder is set; a daily one comes back at the next start.
        m_ui->Label1_1->setText(PromtText::NoTime);
        syncPromtTimer();
        // An open warning card is reused: it takes the message, and its
        // button then still cancels the power action it warns of.
        openShutPromt()->showReminder(m_promt->message());
        return;
    }
    syncPromtTimer();
}

void FrmMain::rearmPromt()
{
    if (m_promt->rearmAtStartup())
        showPromtArmed();
}
