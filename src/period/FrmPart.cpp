#include "period/FrmPart.h"

#include "period/texts.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "settings/StoredTime.h"
#include "ui/Dialogs.h"
#include "ui/StoreError.h"
#include "ui/TimeTyping.h"
#include "ui/WindowKeys.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowRole.h"
#include "ui_FrmPart.h"

namespace {
constexpr auto HKLM = Registry::LocalMachine;
// The dialog was drawn 5520 × 5325 twips.
const QSize kDrawnSize(368, 355);

QString name(const char* prefix, int n)
{
    return QLatin1String(prefix) + QString::number(n + 1);
}
} // namespace

FrmPart::FrmPart(ModReg& reg, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_reg(reg), m_ui(std::make_unique<Ui::FrmPart>())
{
    announceWindowAs(this, QAccessible::Dialog);
    m_ui->setupUi(this);
    clearWindowIcon(*this);
    m_checks = {m_ui->Check1, m_ui->Check2, m_ui->Check3, m_ui->Check4};
    m_starts = {m_ui->DTPicker1_0, m_ui->DTPicker2_0, m_ui->DTPicker3_0, m_ui->DTPicker4_0};
    m_ends = {m_ui->DTPicker1_1, m_ui->DTPicker2_1, m_ui->DTPicker3_1, m_ui->DTPicker4_1};
    WindowKeys::install(this);
    for (QTimeEdit* field : m_starts)
        TimeTyping::install(field);
    for (QTimeEdit* field : m_ends)
        TimeTyping::install(field);
    for (int n = 0; n < 4; ++n) {
        m_checks[n]->setAccessibleName(PartText::EnablePeriod.arg(PartText::Periods[n]));
        m_starts[n]->setAccessibleName(PartText::PeriodStart.arg(PartText::Periods[n]));
        m_ends[n]->setAccessibleName(PartText::PeriodEnd.arg(PartText::Periods[n]));
    }
    connect(m_ui->Command1, &QPushButton::clicked, this, &FrmPart::save);
    connect(m_ui->Command2, &QPushButton::clicked, this, &QWidget::close);

    m_ui->Label1->setText(PartText::Note);
    auto read = [this](const QString& value) {
        return m_reg.RegReadString(HKLM, Key::Part, value);
    };
    for (int n = 0; n < 4; ++n) {
        const QString check = read(name("check", n));
        // Ticked exactly when the checker counts the window as enabled.
        if (!check.isEmpty())
            m_checks[n]->setChecked(check == Stored::Ticked);
    }
    // Times that are missing or cannot be read leave the defaults.
    auto restore = [&](QTimeEdit* picker, const QString& value) {
        if (const std::optional<QTime> t = StoredTime::timeOfDay(read(value)))
            picker->setTime(*t);
    };
    for (int n = 0; n < 4; ++n)
        restore(m_starts[n], name("Start", n));
    for (int n = 0; n < 4; ++n)
        restore(m_ends[n], name("End", n));

    setFixedSize(minimumSizeHint().expandedTo(kDrawnSize));
    centreOnScreen(*this);
}

FrmPart::~FrmPart() = default;

void FrmPart::save()
{
    // The times of an unticked window stay as they were stored, so ticking
    // it again later brings back the same span. The checker reads all of
    // them on every tick: they change together or not at all.
    ModReg::WriteBatch batch(m_reg);
    for (int n = 0; n < 4; ++n) {
        if (!m_checks[n]->isChecked())
            continue;
        m_reg.RegWriteString(HKLM, Key::Part, name("Start", n),
                             StoredTime::timeText(m_starts[n]->time()));
        m_reg.RegWriteString(HKLM, Key::Part, name("End", n),
                             StoredTime::timeText(m_ends[n]->time()));
    }
    for (int n = 0; n < 4; ++n)
        m_reg.RegWriteString(HKLM, Key::Part, name("check", n),
                             m_checks[n]->isChecked() ? Stored::Ticked : Stored::Unticked);
    if (!batch.commit()) {
        Dialogs::error(this, PartText::NotSaved.arg(storeErrorText(m_reg.RegLastWriteError())));
        return;
    }
    close();
}
