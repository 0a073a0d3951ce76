#include "shutdown/FrmShut.h"

#include "platform/Autostart.h"
#include "platform/Clock.h"
#include "platform/IdleTime.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "settings/StoredTime.h"
#include "shutdown/texts.h"
#include "timing/TimeText.h"
#include "ui/ComboNames.h"
#include "ui/Dialogs.h"
#include "ui/OptionButtons.h"
#include "ui/StoreError.h"
#include "ui/TimeTyping.h"
#include "ui/WindowKeys.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowRole.h"
#include "ui_FrmShut.h"

#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

namespace {

constexpr auto HKLM = Registry::LocalMachine;

// A list with typed text that is none of its entries has no entry chosen.
int chosenIndex(const QComboBox* combo)
{
    return combo->findText(combo->currentText(), Qt::MatchExactly);
}

} // namespace

FrmShut::FrmShut(const Platform& platform, ModReg& reg, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_platform(platform), m_reg(reg), m_ui(std::make_unique<Ui::FrmShut>())
{
    announceWindowAs(this, QAccessible::Dialog);
    m_ui->setupUi(this);
    nameComboBoxes(this);
    clearWindowIcon(*this);
    WindowKeys::install(this);
    TimeTyping::install(m_ui->DTPicker2);
    m_ui->Text1->installEventFilter(this);

    for (QRadioButton* option : {m_ui->Option1, m_ui->Option2, m_ui->Option3, m_ui->Option4})
        connect(option, &QRadioButton::toggled, this, &FrmShut::showModeFields);
    connect(m_ui->Check1, &QCheckBox::toggled, this, &FrmShut::dailyClicked);
    connect(m_ui->Command1, &QPushButton::clicked, this, &FrmShut::execute);
    connect(m_ui->Command2, &QPushButton::clicked, this, &QWidget::close);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);
    connect(m_timer1, &QTimer::timeout, this, &FrmShut::refreshClock);
    m_timer1->start();

    // The last entries, also one that was refused.
    auto read = [this](const char* name) {
        return m_reg.RegReadString(HKLM, Key::Shut, QLatin1String(name));
    };
    QRadioButton* const options[] = {m_ui->Option1, m_ui->Option2, m_ui->Option3, m_ui->Option4};
    const char* flags[] = {"Op1", "Op2", "Op3", "Op4"};
    for (int i = 0; i < 4; ++i) {
        const QString flag = read(flags[i]);
        if (!flag.isEmpty())
            setChosen(options[i], Stored::isTrue(flag));
    }
    // Without a stored time the picker starts at the present second.
    const QString time = read("Time");
    const std::optional<QTime> storedTime = StoredTime::timeOfDay(time);
    const QTime now = m_platform.clock.now().time();
    m_ui->DTPicker2->setTime(!time.isEmpty() && storedTime
                                 ? *storedTime
                                 : QTime(now.hour(), now.minute(), now.second()));
    const QString minutes = read("TxtTime");
    if (!minutes.isEmpty())
        m_ui->Text1->setText(minutes);
    auto listIndex = [](const QString& stored, const QComboBox* combo) {
        if (stored.isEmpty())
            return 0;
        bool ok = false;
        const int index = stored.trimmed().toInt(&ok);
        return ok && index >= 0 && index < combo->count() ? index : -1;
    };
    m_ui->Combo1->setCurrentIndex(listIndex(read("Style"), m_ui->Combo1));
    m_ui->Combo2->setCurrentIndex(listIndex(read("IsToday"), m_ui->Combo2));
    // Ticking the box from the store counts as a click: the daily flag and
    // the start with the session are written again.
    const QString daily = read("IsEveryday");
    if (!daily.isEmpty())
        m_ui->Check1->setChecked(daily.trimmed().toInt() != 0);
    // A fixed size that holds the fields of every mode.
    showTimeFields(true);
    QSize size = sizeHint();
    showTimeFields(false);
    size = size.expandedTo(sizeHint());
    setFixedSize(size);
    showModeFields();
    // The window opens on the time to type: a keyboard user types it and
    // presses Enter for 执行.
    if (mode() != ShutSchedule::Mode::None)
        (mode() == ShutSchedule::Mode::ClockTime ? static_cast<QWidget*>(m_ui->DTPicker2)
                                                 : m_ui->Text1)
            ->setFocus();
    refreshClock();
    centreOnScreen();
}

FrmShut::~FrmShut() = default;

void FrmShut::centreOnScreen()
{
    if (const QScreen* s = screen()) {
        const QRect area = s->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

ShutSchedule::Mode FrmShut::mode() const
{
    if (m_ui->Option1->isChecked())
        return ShutSchedule::Mode::ClockTime;
    if (m_ui->Option2->isChecked())
        return ShutSchedule::Mode::Delay;
    if (m_ui->Option3->isChecked())
        return ShutSchedule::Mode::Uptime;
    if (m_ui->Option4->isChecked())
        return ShutSchedule::Mode::Idle;
    return ShutSchedule::Mode::None;
}

void FrmShut::showModeFields()
{
    const ShutSchedule::Mode current = mode();
    if (current == ShutSchedule::Mode::None)
        return;
    const bool clock = current == ShutSchedule::Mode::ClockTime;
    switch (current) {
    case ShutSchedule::Mode::ClockTime:
        m_ui->Label3->setText(ShutText::ModeClock);
        break;
    case ShutSchedule::Mode::Delay:
        m_ui->Label3->setText(ShutText::ModeDelay);
        break;
    case ShutSchedule::Mode::Uptime:
        m_ui->Label3->setText(ShutText::ModeUptime);
        break;
    default:
        m_ui->Label3->setText(ShutText::ModeIdle);
        break;
    }
    showTimeFields(clock);
}

void FrmShut::showTimeFields(bool clock)
{
    m_ui->DTPicker2->setVisible(clock);
    m_ui->Combo2->setVisible(clock);
    m_ui->Text1->setVisible(!clock);
    m_ui->Label7->setVisible(!clock);
    m_ui->Label4->setVisible(!clock);
    // The mode label names whichever field is shown, for a screen reader.
    m_ui->Label3->setBuddy(clock ? static_cast<QWidget*>(m_ui->DTPicker2) : m_ui->Text1);
}

void FrmShut::refreshClock()
{
    // As the main window shows the time: 00:28:09, not 0:28:09.
    m_ui->Label2_0->setText(TimeText::clock(m_platform.clock.now().time()));
    m_ui->Label2_1->setText(TimeText::span(TimeText::bootSeconds(m_platform.clock.bootMs())));
}

void FrmShut::dailyClicked(bool ticked)
{
    m_reg.RegWriteString(HKLM, Key::Shut, QStringLiteral("IsEveryday"),
                         ticked ? Stored::Ticked : Stored::Unticked);
    // Clearing the box leaves the start with the session alone: the basic
    // settings may want it.
    if (ticked)
        m_platform.autostart.setEnabled(true);
}

void FrmShut::storeEntries()
{
    // The box was stored when it was clicked; a click the store refused
    // would otherwise leave a daily schedule that never comes back.
    m_reg.RegWriteString(HKLM, Key::Shut, QStringLiteral("IsEveryday"),
                         m_ui->Check1->isChecked() ? Stored::Ticked : Stored::Unticked);
    ShutSchedule::storeEntries(m_reg,
                               {mode(), m_ui->Text1->text(),
                                QDateTime(m_platform.clock.now().date(), m_ui->DTPicker2->time()),
                                chosenIndex(m_ui->Combo1), chosenIndex(m_ui->Combo2)});
}

void FrmShut::execute()
{
    const QTime now = m_platform.clock.now().time();
    // What "执行" stores lands as a whole or not at all, the idle time of
    // an idle arming included.
    ModReg::WriteBatch save(m_reg);
    storeEntries();

    ShutSchedule::DialogEntry entry;
    entry.mode = mode();
    entry.dayIndex = chosenIndex(m_ui->Combo2);
    entry.picker = m_ui->DTPicker2->time();
    entry.minutesText = m_ui->Text1->text();
    const ShutSchedule::DialogResult result =
        ShutSchedule::fromDialog(entry, now, TimeText::bootSeconds(m_platform.clock.bootMs()),
                                 m_platform.idleTime.idleMs().has_value());
    if (result.refusal == ShutSchedule::Refusal::None && result.arming.idle)
        m_reg.RegWriteString(HKLM, Key::Main, QStringLiteral("FreeTime"),
                             QString::number(result.arming.seconds));
    // A schedule that is not in the store would be shown wrong next time
    // and, daily, never come back: nothing is armed, the dialog stays.
    if (!save.commit()) {
        Dialogs::error(this, ShutText::NotSaved.arg(storeErrorText(m_reg.RegLastWriteError())));
        return;
    }

    // The focus goes to what is to be put right, not back to 执行.
    auto refuse = [this](const QString& text, QWidget* field) {
        Dialogs::error(this, text);
        WindowKeys::focusField(field);
    };
    switch (result.refusal) {
    case ShutSchedule::Refusal::Silent:
        return;
    case ShutSchedule::Refusal::Passed:
        return refuse(ShutText::Passed, m_ui->DTPicker2);
    case ShutSchedule::Refusal::TooLong:
        return refuse(ShutText::TooLong, m_ui->Text1);
    case ShutSchedule::Refusal::Zero:
        return refuse(ShutText::Zero, m_ui->Text1);
    case ShutSchedule::Refusal::BelowUptime:
        return refuse(ShutText::BelowUptime, m_ui->Text1);
    case ShutSchedule::Refusal::NoIdleTime:
        // No entry helps here; another way of timing does.
        return refuse(ShutText::NoIdleTime, m_ui->Option4);
    case ShutSchedule::Refusal::None:
        break;
    }

    Q_EMIT armed(result.arming, m_ui->Combo1->currentText(),
                 static_cast<std::int16_t>(chosenIndex(m_ui->Combo1)));
    close();
}

bool FrmShut::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->Text1) {
        if (event->type() == QEvent::KeyPress) {
            // Only digits can be typed; every other character, Backspace
            // included, is dropped. Keys that type nothing (Delete, the
            // arrows) still work.
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            if (!text.isEmpty() && key->key() != Qt::Key_Delete &&
                (text.size() != 1 || text.at(0) < u'0' || text.at(0) > u'9'))
                return true;
        } else if (event->type() == QEvent::FocusIn) {
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, m_ui->Text1, &QLineEdit::selectAll);
        }
    }
    return QWidget::eventFilter(watched, event);
}
