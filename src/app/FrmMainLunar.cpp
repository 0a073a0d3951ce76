// The lunar calendar on the main window: the festival labels and the lookup
// dialog.

#include "app/FrmMain.h"
#include "app/WindowOpener.h"
#include "lunar/FrmNong.h"
#include "lunar/NongLi.h"
#include "platform/Clock.h"
#include "ui_FrmMain.h"

#include <QAction>
#include <QPushButton>
#include <QTimer>

namespace {

// Each line cut to the label's width after a whole character, with "…".
QString elidedLines(const QString& text, const QLabel& label)
{
    const QFontMetrics metrics = label.fontMetrics();
    const int width = label.contentsRect().width();
    QStringList lines = text.split(QStringLiteral("\r\n"));
    for (QString& line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, width);
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

void FrmMain::setUpLunar()
{
    m_tmrJieri = labelTimer("TmrJieri", &FrmMain::tickJieri);
    m_tmrJieri->start();

    connect(m_ui->CmdNongLi, &QPushButton::clicked, this, &FrmMain::showNongLi);
    connect(m_menus->item(QStringLiteral("MMnuNong")), &QAction::triggered, this,
            &FrmMain::showNongLi);
}

void FrmMain::tickJieri()
{
    // Recomputed on every tick, so the labels follow a change of the system
    // date within a second.
    const QDateTime now = m_platform.clock.now();
    const QDate today = now.date();
    const QString festivals = NongLi::FestivalLine(today);
    // A long festival line ends in "…"; the tooltip has all of it.
    m_ui->label2_2->ensurePolished();
    m_ui->label2_2->setText(elidedLines(festivals, *m_ui->label2_2));
    m_ui->label2_3->setText(NongLi::GetLunarDate(today, 0));
    m_ui->label2_2->setToolTip(festivals);
    toNextSecond(*m_tmrJieri, now);
}

void FrmMain::showNongLi()
{
    openWindow(m_frmNong, m_platform.clock);
}
