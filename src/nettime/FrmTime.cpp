#include "nettime/FrmTime.h"

#include "nettime/TimeServers.h"
#include "nettime/TimeSync.h"
#include "nettime/texts.h"
#include "platform/Clock.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "timing/TimeText.h"
#include "ui/WindowPlacement.h"
#include "ui_FrmTime.h"

#include <QKeyEvent>
#include <QTimer>

namespace {

QTimer* newTimer(QObject* owner, const char* name)
{
    auto* timer = new QTimer(owner);
    timer->setObjectName(QLatin1String(name));
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(1000);
    return timer;
}

} // namespace

FrmTime::FrmTime(const Platform& platform, ModReg& reg, QWidget* parent)
    : QDialog(parent), m_platform(platform), m_reg(reg), m_ui(std::make_unique<Ui::FrmTime>())
{
    m_ui->setupUi(this);
    // A fixed dialog border with no buttons in its title, kept above every
    // other window and not on the taskbar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    setFixedSize(size());
    clearWindowIcon(*this);
    m_ui->Label1_0->adjustSize();
    m_ui->Label1_2->adjustSize();

    m_sync = new TimeSync(m_platform.systemTime, this);
    m_timer1 = newTimer(this, "Timer1");
    m_timer2 = newTimer(this, "Timer2");
    m_timer3 = newTimer(this, "Timer3");
    connect(m_timer1, &QTimer::timeout, this, &FrmTime::tickClock);
    connect(m_timer2, &QTimer::timeout, this, &FrmTime::tickPass);
    connect(m_timer3, &QTimer::timeout, this, &FrmTime::tickClose);

    connect(m_sync, &TimeSync::statusChanged, m_ui->Label1_3, &QLabel::setText);
    connect(m_sync, &TimeSync::passesStopped, m_timer2, &QTimer::stop);
    connect(m_sync, &TimeSync::closeCountdownStarted, m_timer3, qOverload<>(&QTimer::start));
    connect(m_sync, &TimeSync::clockSet, this, &FrmTime::tickClock);
    connect(m_ui->Command1, &QPushButton::clicked, this, &FrmTime::startSync);
    connect(m_ui->Command2, &QPushButton::clicked, this, &FrmTime::close);

    centreOnScreen(*this);
    m_ui->Label1_3->setText(NetTimeText::Description);
    tickClock();
    m_timer1->start();
}

FrmTime::~FrmTime() = default;

void FrmTime::tickClock()
{
    const QDateTime now = m_platform.clock.now();
    m_ui->Label1_1->setText(TimeText::dateTime(now));
    // Tick just after each turn of the second, as the main window's clock
    // does, so the label never runs most of a second behind.
    m_timer1->setInterval(1000 - now.time().msec() + 20);
}

void FrmTime::tickPass()
{
    m_sync->passTick();
}

void FrmTime::tickClose()
{
    if (m_sync->closeTick())
        close();
}

void FrmTime::keyPressEvent(QKeyEvent* event)
{
    // Escape would close a dialog; this one closes through "关闭" or by itself.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmTime::startSync()
{
    const QString stored =
        m_reg.RegReadString(Registry::LocalMachine, Key::Main, TimeServers::SettingName);
    m_sync->start(TimeServers::fromSetting(stored));
    // The first pass runs one second after the click.
    m_timer2->start();
    // One start per opening of the window.
    m_ui->Command1->setEnabled(false);
}
