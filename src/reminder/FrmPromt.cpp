#include "reminder/FrmPromt.h"

#include "platform/Clock.h"
#include "reminder/TimedReminder.h"
#include "reminder/texts.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "settings/StoredTime.h"
#include "timing/Countdown.h"
#include "timing/TimeText.h"
#include "ui/Dialogs.h"
#include "ui/StoreError.h"
#include "ui/TimeTyping.h"
#include "ui/WindowKeys.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowRole.h"
#include "ui_FrmPromt.h"

#include <QTimer>

namespace {
constexpr auto HKLM = Registry::LocalMachine;
// The dialog was drawn 4860 × 2715 twips.
const QSize kDrawnSize(324, 181);
} // namespace

FrmPromt::FrmPromt(const Platform& platform, ModReg& reg, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_platform(platform), m_reg(reg), m_ui(std::make_unique<Ui::FrmPromt>())
{
    announceWindowAs(this, QAccessible::Dialog);
    m_ui->setupUi(this);
    clearWindowIcon(*this);
    WindowKeys::install(this);
    TimeTyping::install(m_ui->DTtime);
    connect(m_ui->Command1, &QPushButton::clicked, this, &FrmPromt::addReminder);
    connect(m_ui->Command2, &QPushButton::clicked, this, &QWidget::close);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);
    connect(m_timer1, &QTimer::timeout, this, &FrmPromt::refreshClock);
    m_timer1->start();
    refreshClock();

    auto read = [this](const char* name) {
        return m_reg.RegReadString(HKLM, Key::Promt, QLatin1String(name));
    };
    // The last reminder's time, or the present second when there is none.
    const std::optional<QTime> stored = StoredTime::timeOfDay(read("ProTime"));
    const QTime now = m_platform.clock.now().time();
    m_ui->DTtime->setTime(stored ? *stored : QTime(now.hour(), now.minute(), now.second()));
    const QString everyDay = read("EveryDay");
    if (everyDay == TimedReminder::Once)
        m_ui->Option1->setChecked(true);
    else if (everyDay == TimedReminder::Daily)
        m_ui->Option2->setChecked(true);
    // The hint, not the last message: a new reminder starts from a clean box.
    m_ui->Text1->setPlainText(read("Prompt"));

    setFixedSize(minimumSizeHint().expandedTo(kDrawnSize));
    centreOnScreen(*this);
}

FrmPromt::~FrmPromt() = default;

void FrmPromt::refreshClock()
{
    m_ui->Label2->setText(TimeText::dateTime(m_platform.clock.now()));
}

void FrmPromt::addReminder()
{
    const QTime at = m_ui->DTtime->time();
    const std::optional<std::int32_t> seconds =
        secondsUntilToday(m_platform.clock.now().time(), at);
    // Also a daily reminder: it is not moved to tomorrow.
    if (!seconds) {
        Dialogs::error(this, PromtText::Passed);
        WindowKeys::focusField(m_ui->DTtime);
        return;
    }
    const QString kind = m_ui->Option2->isChecked() ? TimedReminder::Daily : TimedReminder::Once;
    // Time, text and kind as one: a daily reminder comes back from the
    // store at every start, and must not come back half new.
    ModReg::WriteBatch save(m_reg);
    m_reg.RegWriteString(HKLM, Key::Promt, QStringLiteral("ProTime"),
                         StoredTime::timeText(QTime(at.hour(), at.minute(), at.second())));
    m_reg.RegWriteString(HKLM, Key::Promt, QStringLiteral("Promt"), m_ui->Text1->toPlainText());
    m_reg.RegWriteString(HKLM, Key::Promt, QStringLiteral("EveryDay"), kind);
    if (!save.commit()) {
        Dialogs::error(this, PromtText::NotSaved.arg(storeErrorText(m_reg.RegLastWriteError())));
        return;
    }
    Q_EMIT armed(*seconds);
    close();
}
