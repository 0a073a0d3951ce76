#include "lunar/FrmNong.h"

#include "lunar/DateInput.h"
#include "lunar/NongLi.h"
#include "lunar/texts.h"
#include "platform/Clock.h"
#include "ui/Dialogs.h"
#include "ui/WindowPlacement.h"
#include "ui_FrmNong.h"

#include <QKeyEvent>

namespace {

// The dialog answers any date whose lunar year lies wholly in the table.
const QDate LastQueryDate(2100, 12, 31);

void message(QWidget* parent, const QString& title, const QString& text)
{
    Dialogs::show(parent, {title, text, Dialogs::Icon::None, Dialogs::Buttons::Ok});
}

} // namespace

FrmNong::FrmNong(const Clock& clock, QWidget* parent)
    : QDialog(parent), m_clock(clock), m_ui(std::make_unique<Ui::FrmNong>())
{
    m_ui->setupUi(this);
    // A title bar without a system menu or close box, above all other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    setFixedSize(size());
    clearWindowIcon(*this);
    for (QWidget* label : {m_ui->Label1, m_ui->Label2, m_ui->Label3})
        label->adjustSize();

    connect(m_ui->Command1, &QPushButton::clicked, this, &FrmNong::lookUp);
    connect(m_ui->Command2, &QPushButton::clicked, this, &FrmNong::close);

    centreOnScreen(*this);
    showToday();
}

FrmNong::~FrmNong() = default;

void FrmNong::keyPressEvent(QKeyEvent* event)
{
    // Escape would close a dialog; this one closes only through its button.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmNong::showToday()
{
    m_ui->Text1->setText(DateInput::shortDate(m_clock.now().date()));
}

void FrmNong::lookUp()
{
    const std::optional<QDate> date = DateInput::parse(m_ui->Text1->text());
    if (!date) {
        message(this, LunarText::ErrorTitle, LunarText::BadFormat);
        showToday();
        return;
    }
    if (*date > LastQueryDate) {
        message(this, QString(), LunarText::TooLate);
        return;
    }
    if (*date < NongLi::FirstDay()) {
        message(this, QString(), LunarText::TooEarly);
        return;
    }
    message(this, LunarText::ResultTitle,
            NongLi::GetLunarDate(*date, 0) + NongLi::GetLunarDate(*date, 3));
}
