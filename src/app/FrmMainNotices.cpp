// The notice ticker on the main window's bottom line.

#include "app/FrmMain.h"
#include "notices/Notices.h"
#include "ui_FrmMain.h"

void FrmMain::setUpNotices()
{
    m_notices = new Notices(m_platform.shell, m_platform.codePage, m_platform.clock, m_reg, this);
    connect(m_notices, &Notices::captionChanged, m_ui->LblEdition, &QLabel::setText);
    connect(m_ui->LblEdition, &ClickLabel::clicked, m_notices, &Notices::openLink);
    // The line is on this window: hidden in the tray, the ticker sleeps.
    m_notices->setSeen([this] { return isVisible(); });
    m_notices->start();
}
