#include "about/FrmAbout.h"

#include "about/Contact.h"
#include "about/texts.h"
#include "platform/Shell.h"
#include "platform/WebPage.h"
#include "settings/ModReg.h"
#include "ui/Dialogs.h"
#include "ui/SharpPicture.h"
#include "ui/WindowPlacement.h"
#include "ui_FrmAbout.h"

#include <QCloseEvent>
#include <QUrl>

namespace {
// The site as people read it: without the scheme and the final slash.
QString shownAddress(const QString& address)
{
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty())
        return address;
    QString shown = url.toString(QUrl::RemoveScheme).mid(2);
    while (shown.endsWith(u'/'))
        shown.chop(1);
    return shown;
}
} // namespace

FrmAbout::FrmAbout(Shell& shell, ModReg& reg, QWidget* parent)
    : QDialog(parent), m_shell(shell), m_reg(reg), m_ui(std::make_unique<Ui::FrmAbout>())
{
    m_ui->setupUi(this);
    // On a scaled screen, the banner drawn for it.
    m_ui->Image1->setPixmap(
        sharpPicture(QStringLiteral(":/about/banner.png"), devicePixelRatioF()));
    // Fixed border with a close box only, its own taskbar entry, above the
    // other windows while it is open.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFixedSize(size());
    clearWindowIcon(*this);

    m_ui->Label1_6->setText(AboutText::Product.arg(QStringLiteral(LANTOSHUT_VERSION)));
    m_ui->Label1_5->setText(AboutText::SupportChat.arg(Contact::supportChat()));
    m_ui->Label5->setText(AboutText::Email.arg(Contact::email()));
    m_ui->Label4->setText(AboutText::Visit.arg(shownAddress(Contact::webSite())));
    m_ui->Label4->setToolTip(Contact::webSite());
    m_ui->Label1_0->setText(AboutText::ChatGroups.arg(Contact::chatGroups()));

    connect(m_ui->Label4, &ClickLabel::clicked, this, &FrmAbout::openWebSite);
    connect(m_ui->Label5, &ClickLabel::clicked, this, &FrmAbout::writeMail);
    connect(m_ui->Command2, &QPushButton::clicked, this, &FrmAbout::supportUs);
    connect(m_ui->Command1, &QPushButton::clicked, this, &FrmAbout::close);
    // Enter on a box that just opened closes it; the offer to change the
    // browser is taken only by choice.
    m_ui->Command1->setDefault(true);
    m_ui->Command1->setFocus();
    centreOnScreen(*this);
}

FrmAbout::~FrmAbout() = default;

void FrmAbout::reject()
{
    close();
}

void FrmAbout::closeEvent(QCloseEvent* event)
{
    // Closing only ever discards the box; nothing is asked.
    event->accept();
}

void FrmAbout::openWebSite()
{
    WebPage::open(m_shell, Contact::webSite());
}

void FrmAbout::writeMail()
{
    // The one place a mailto: address is ever opened: our own, from the
    // build, never one that came from outside.
    m_shell.open(QStringLiteral("mailto:") + Contact::email());
}

void FrmAbout::supportUs()
{
    const Dialogs::Answer answer =
        Dialogs::show(this, {AboutText::SupportTitle, AboutText::SupportQuestion,
                             Dialogs::Icon::None, Dialogs::Buttons::OkCancel});
    if (answer == Dialogs::Answer::Ok)
        m_reg.SetBrowserHomePage(Contact::sponsorPage());
}
