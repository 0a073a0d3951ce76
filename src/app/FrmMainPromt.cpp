// The main window's part of the timed reminder: the reminder service, its
// status labels, the dialog, and the card that shows the due reminder.

#include "app/FrmMain.h"
#include "app/WindowOpener.h"
#include "power/FrmShutPromt.h"
#include "reminder/FrmPromt.h"
#include "reminder/ReminderService.h"
#include "reminder/texts.h"
#include "timing/TimeText.h"
#include "ui/ClickLabel.h"
#include "ui_FrmMain.h"

#include <QAction>

void FrmMain::setupPromt()
{
    m_reminder = new ReminderService(m_platform.clock, m_reg, this);

    connect(m_reminder, &ReminderService::armed, this, [this](std::int32_t seconds) {
        // The time first: a screen reader hears the status with it.
        m_ui->Label1_1->setText(TimeText::span(seconds));
        m_ui->LblPromt->setText(PromtText::Enabled);
    });
    connect(m_reminder, &ReminderService::counted, this,
            [this](std::int32_t seconds) { m_ui->Label1_1->setText(TimeText::span(seconds)); });
    connect(m_reminder, &ReminderService::cancelled, this, [this] {
        m_ui->LblPromt->setText(PromtText::Disabled);
        m_ui->Label1_1->setText(PromtText::NoTime);
    });
    connect(m_reminder, &ReminderService::due, this, [this](const QString& message) {
        // The status stays "enabled" until the label is double-clicked or
        // a new reminder is set.
        m_ui->Label1_1->setText(PromtText::NoTime);
        // An open warning card is reused: it takes the message, and its
        // button then still cancels the power action it warns of.
        openShutPromt()->showReminder(message);
    });

    connect(m_ui->LblPromt, &ClickLabel::doubleClicked, m_reminder, &ReminderService::cancel);
    auto openDialog = [this] {
        FrmPromt* dialog = openWindow(m_frmPromt, m_platform, m_reg, this);
        connect(dialog, &FrmPromt::armed, m_reminder, &ReminderService::arm, Qt::UniqueConnection);
    };
    connect(m_ui->CmdPromt, &QPushButton::clicked, this, openDialog);
    connect(m_menus->item(QStringLiteral("MMnuPromt")), &QAction::triggered, this, openDialog);
}
