// The main window's part of the timed launch: the launch service, its
// status labels, the dialog, and the balloon for files that were gone.

#include "app/FrmMain.h"
#include "app/WindowOpener.h"
#include "launch/FrmRun.h"
#include "launch/LaunchService.h"
#include "launch/texts.h"
#include "timing/TimeText.h"
#include "ui/ClickLabel.h"
#include "ui/Tray.h"
#include "ui_FrmMain.h"

#include <QAction>

void FrmMain::setupRun()
{
    m_launch = new LaunchService(m_platform.clock, m_platform.shell, this);

    connect(m_launch, &LaunchService::armed, this, [this](std::int32_t seconds) {
        // The time first: a screen reader hears the status with it.
        m_ui->Label1_3->setText(TimeText::span(seconds));
        m_ui->LblRun->setText(RunText::Enabled);
    });
    connect(m_launch, &LaunchService::counted, this,
            [this](std::int32_t seconds) { m_ui->Label1_3->setText(TimeText::span(seconds)); });
    connect(m_launch, &LaunchService::cancelled, this, [this] {
        m_ui->LblRun->setText(RunText::Disabled);
        m_ui->Label1_3->setText(RunText::NoTime);
    });
    connect(m_launch, &LaunchService::launched, this, [this](const QStringList& missing) {
        m_ui->Label1_3->setText(RunText::NoTime);
        if (!missing.isEmpty())
            m_tray.balloon(RunText::Tip, RunText::Missing.arg(missing.join(u'\n')),
                           Tray::Information);
    });

    connect(m_ui->LblRun, &ClickLabel::doubleClicked, m_launch, &LaunchService::cancel);
    auto openDialog = [this] {
        FrmRun* dialog = openWindow(m_frmRun, m_platform, m_reg, *m_launch, this);
        connect(dialog, &FrmRun::armed, m_launch, &LaunchService::arm, Qt::UniqueConnection);
    };
    connect(m_ui->CmdRun, &QPushButton::clicked, this, openDialog);
    connect(m_menus->item(QStringLiteral("MMnuRun")), &QAction::triggered, this, openDialog);
}
