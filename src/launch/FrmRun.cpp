#include "launch/FrmRun.h"

#include "launch/LaunchService.h"
#include "launch/texts.h"
#include "platform/Clock.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "settings/StoredTime.h"
#include "timing/Countdown.h"
#include "timing/TimeText.h"
#include "ui/Dialogs.h"
#include "ui/OptionButtons.h"
#include "ui/StoreError.h"
#include "ui/TimeTyping.h"
#include "ui/WindowKeys.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowRole.h"
#include "ui_FrmRun.h"

#include <QCloseEvent>
#include <QTimer>

namespace {
constexpr auto HKLM = Registry::LocalMachine;
// The dialog was drawn 4770 × 2970 twips.
const QSize kDrawnSize(318, 198);
const QString kRunNames[] = {QStringLiteral("Run1"), QStringLiteral("Run2"), QStringLiteral("Run3"),
                             QStringLiteral("Run4")};
} // namespace

FrmRun::FrmRun(const Platform& platform, ModReg& reg, LaunchService& launch, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_platform(platform), m_reg(reg), m_launch(launch), m_ui(std::make_unique<Ui::FrmRun>())
{
    announceWindowAs(this, QAccessible::Dialog);
    m_ui->setupUi(this);
    clearWindowIcon(*this);
    WindowKeys::install(this);
    TimeTyping::install(m_ui->DTPicker1);
    m_paths = {m_ui->Text1_0, m_ui->Text1_1, m_ui->Text1_2, m_ui->Text1_3};
    const std::array<QPushButton*, 4> buttons = {m_ui->Command1_0, m_ui->Command1_1,
                                                 m_ui->Command1_2, m_ui->Command1_3};
    for (int i = 0; i < 4; ++i) {
        connect(buttons[i], &QPushButton::clicked, this, [this, i] { choose(i); });
        // Whatever a box shows, chosen, typed or brought back from the
        // store, is what its slot opens.
        connect(m_paths[i], &QLineEdit::textChanged, this,
                [this, i](const QString& text) { m_launch.setRunPath(i + 1, text); });
    }
    connect(m_ui->Command2, &QPushButton::clicked, this, &FrmRun::confirm);
    connect(m_ui->Command3, &QPushButton::clicked, this, &QWidget::close);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);
    connect(m_timer1, &QTimer::timeout, this, &FrmRun::refreshClock);
    m_timer1->start();
    refreshClock();

    auto read = [this](const QString& name) {
        return m_reg.RegReadString(HKLM, Key::RunPath, name);
    };
    const QString op1 = read(QStringLiteral("op1"));
    if (!op1.isEmpty())
        setChosen(m_ui->Option1, Stored::isTrue(op1));
    const QString op2 = read(QStringLiteral("op2"));
    if (!op2.isEmpty())
        setChosen(m_ui->Option2, Stored::isTrue(op2));
    const std::optional<QTime> stored = StoredTime::timeOfDay(read(QStringLiteral("time")));
    const QTime now = m_platform.clock.now().time();
    m_ui->DTPicker1->setTime(stored ? *stored : QTime(now.hour(), now.minute(), now.second()));
    for (int i = 0; i < 4; ++i) {
        m_paths[i]->setText(read(kRunNames[i]));
        m_launch.setRunPath(i + 1, m_paths[i]->text());
        // A path longer than the box starts at its beginning.
        m_paths[i]->setCursorPosition(0);
    }

    setFixedSize(minimumSizeHint().expandedTo(kDrawnSize));
    centreOnScreen(*this);
}

FrmRun::~FrmRun() = default;

void FrmRun::refreshClock()
{
    m_ui->Label1->setText(QStringLiteral("系统时间:") + TimeText::dateTime(m_platform.clock.now()));
}

void FrmRun::choose(int index)
{
    // Cancelling the file dialog empties the slot.
    const QString path = Dialogs::ShowOpenDialog(this, RunText::OpenTitle, RunText::OpenFilter);
    m_paths[index]->setText(path);
    m_paths[index]->setCursorPosition(0);
}

void FrmRun::confirm()
{
    const QTime now = m_platform.clock.now().time();
    const QTime at = m_ui->DTPicker1->time();
    std::int32_t seconds = 0;
    if (m_ui->Option1->isChecked()) {
        const std::optional<std::int32_t> today = secondsUntilToday(now, at);
        if (!today) {
            Dialogs::error(this, RunText::Passed);
            WindowKeys::focusField(m_ui->DTPicker1);
            return;
        }
        seconds = *today;
    } else if (m_ui->Option2->isChecked()) {
        seconds = secondsUntilTomorrow(now, at);
    } else {
        return;
    }
    // What is not in the store is not armed: the dialog stays with the
    // entries, to try again.
    if (!storeEntries())
        return;
    m_stored = true;
    Q_EMIT armed(seconds);
    close();
}

bool FrmRun::storeEntries()
{
    ModReg::WriteBatch save(m_reg);
    for (int i = 0; i < 4; ++i)
        m_reg.RegWriteString(HKLM, Key::RunPath, kRunNames[i], m_paths[i]->text());
    auto flag = [](const QRadioButton* option) {
        return option->isChecked() ? Stored::True : Stored::False;
    };
    m_reg.RegWriteString(HKLM, Key::RunPath, QStringLiteral("op1"), flag(m_ui->Option1));
    m_reg.RegWriteString(HKLM, Key::RunPath, QStringLiteral("op2"), flag(m_ui->Option2));
    m_reg.RegWriteString(HKLM, Key::RunPath, QStringLiteral("time"),
                         StoredTime::dateTimeText(
                             QDateTime(m_platform.clock.now().date(), m_ui->DTPicker1->time())));
    if (save.commit())
        return true;
    Dialogs::error(this, RunText::NotSaved.arg(storeErrorText(m_reg.RegLastWriteError())));
    return false;
}

void FrmRun::closeEvent(QCloseEvent* event)
{
    // However the dialog closes, its entries are kept; closing arms nothing.
    // A store that refuses them is told, and the dialog still closes: the
    // user asked to leave.
    if (!m_stored)
        storeEntries();
    m_stored = false;
    QWidget::closeEvent(event);
}
