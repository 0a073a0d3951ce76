/*
 * Wraps a CountdownTimer in a window. The two boxes give hours and minutes, and the three buttons
 * start, pause or resume, and clear the count. After each of these and after every tick, a
 * single-shot timer is armed for exactly the time the count says remains to its next second, so
 * ticks follow elapsed time rather than a fixed interval. Each tick that yields a text shows it in
 * a fresh random colour.
 */
#include "tools/FrmTimeing.h"

#include "platform/WindowEffects.h"
#include "tools/texts.h"
#include "ui/Dialogs.h"
#include "ui/WindowKeys.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowRole.h"
#include "ui_FrmTimeing.h"

#include <QEvent>
#include <QRandomGenerator>
#include <QTimer>

FrmTimeing::FrmTimeing(const Clock& clock, WindowEffects& effects, QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::FrmTimeing>()), m_count(clock),
      m_random([] { return QRandomGenerator::global()->generateDouble(); })
{
    announceWindowAs(this, QAccessible::Dialog);
    m_ui->setupUi(this);
    WindowKeys::install(this);
    setFixedSize(size());
    QFont big = m_ui->Label1->font();
    big.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                     QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")});
    m_ui->Label1->setFont(big);
    showColour(palette().color(QPalette::WindowText));

    clearWindowIcon(*this);
    centreOnScreen(*this);
    effects.setTopmost(*this, true);

    // A click into a box selects its text, so typing replaces it.
    m_ui->Text1->installEventFilter(this);
    m_ui->Text2->installEventFilter(this);
    connect(m_ui->Command1, &QPushButton::clicked, this, &FrmTimeing::startTiming);
    connect(m_ui->Command2, &QPushButton::clicked, this, &FrmTimeing::pauseOrResume);
    connect(m_ui->Command3, &QPushButton::clicked, this, &FrmTimeing::clearTiming);

    // Single-shot and rearmed by scheduleTick with the count's own delay, so late timeouts do not
    // add up.
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setTimerType(Qt::PreciseTimer);
    m_timer1->setSingleShot(true);
    connect(m_timer1, &QTimer::timeout, this, &FrmTimeing::tick);
}

FrmTimeing::~FrmTimeing() = default;

bool FrmTimeing::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // Runs on release, after the box has handled the press; returning the base result lets the
        // release reach the box as well.
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            box->selectAll();
    }
    return QWidget::eventFilter(watched, event);
}

void FrmTimeing::scheduleTick()
{
    if (m_count.running())
        m_timer1->start(m_count.msToNextTick());
    else
        m_timer1->stop();
}

void FrmTimeing::startTiming()
{
    const auto total = CountdownTimer::total(m_ui->Text1->text(), m_ui->Text2->text());
    // A total beyond the signed 32-bit count is refused and the count is left as it was: 600000
    // hours, for example, is 2,160,000,000 seconds.
    if (!total) {
        Dialogs::error(this, ToolText::TimerTooLong);
        return;
    }
    m_count.start(*total);
    scheduleTick();
}

void FrmTimeing::pauseOrResume()
{
    if (m_ui->Command2->text() == ToolText::Pause) {
        m_count.pause();
        m_ui->Command2->setText(ToolText::Resume);
    } else {
        m_count.resume();
        m_ui->Command2->setText(ToolText::Pause);
    }
    scheduleTick();
}

void FrmTimeing::clearTiming()
{
    m_ui->Label1->setText(ToolText::TimerZero);
    m_ui->Command2->setText(ToolText::Pause);
    // Only the remaining seconds go to zero. A running count keeps running, so its next tick shows
    // 0 and the tick after that stops it.
    m_count.clear();
}

void FrmTimeing::tick()
{
    const CountdownTimer::Tick step = m_count.tick();
    // There is no text when no whole second has passed, or on the tick that stops a count already
    // below zero; in both cases the label and colour stay.
    if (step.text) {
        m_ui->Label1->setText(*step.text);
        // Three separate statements fix the order of the draws, which argument evaluation would
        // not. A draw of 0.5 gives 127.5, which rounds half to even to 128.
        const double r1 = m_random();
        const double r2 = m_random();
        const double r3 = m_random();
        const auto [red, green, blue] = CountdownTimer::colour(r1, r2, r3);
        showColour(QColor(red, green, blue));
    }
    scheduleTick();
}

void FrmTimeing::showColour(const QColor& colour)
{
    // The size goes with the colour: the skin's style sheet would otherwise
    // set the display's font size along with everything else.
    m_colour = colour;
    m_ui->Label1->setStyleSheet(
        QStringLiteral("font-size: 42pt; color: %1;").arg(colour.name(QColor::HexRgb)));
}
