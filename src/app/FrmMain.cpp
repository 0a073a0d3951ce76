#include "app/FrmMain.h"

#include "app/WindowOpener.h"
#include "hotkeys/ModHotKey.h"
#include "nettime/FrmTime.h"
#include "notices/Notices.h"
#include "platform/Clock.h"
#include "platform/Shell.h"
#include "power/FrmShutPromt.h"
#include "timing/TimeText.h"
#include "tools/DeskTools.h"
#include "ui/AppFiles.h"
#include "ui/ClickLabel.h"
#include "ui/Tray.h"
#include "ui/WindowKeys.h"
#include "ui/texts.h"
#include "ui_FrmMain.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QMenuBar>
#include <QTimer>

FrmMain::FrmMain(const Platform& platform, ModReg& reg, Tray& tray, QWidget* parent)
    : QMainWindow(parent), m_platform(platform), m_reg(reg), m_tray(tray),
      m_ui(std::make_unique<Ui::FrmMain>())
{
    m_ui->setupUi(this);
    m_menus = std::make_unique<MainMenus>(this);
    WindowKeys::install(this);
    // Tab reaches the status labels, so a service can be stopped without a
    // mouse: Enter or Space there does what the double-click does.
    for (ClickLabel* label : {m_ui->LblShut, m_ui->LblPromt, m_ui->LblRun}) {
        label->setFocusPolicy(Qt::TabFocus);
        // The tooltip tells the mouse; a reader's user learns of the keys.
        label->setAccessibleDescription(AppText::StatusHelp);
    }
    m_ui->LblShut->setTimeLabel(m_ui->Label1_0);
    m_ui->LblPromt->setTimeLabel(m_ui->Label1_1);
    m_ui->LblRun->setTimeLabel(m_ui->Label1_3);

    // Fixed single border: a close and a minimise box, no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The panel is laid out for a central area of 420 × 240; the menu bar's
    // height depends on the font. The festival label needs two lines.
    setFixedSize(420, menuBar()->sizeHint().height() + 240);
    QIcon icon;
    for (int px : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/lantoshut-%1.png").arg(px));
    setWindowIcon(icon);

    m_tmrSystime = labelTimer("TmrSystime", &FrmMain::tickClock);
    m_tmrSystime->start();

    connectControls();
    setUpLunar();
    setUpHotkeys();
    setupShut();
    setupPromt();
    setupRun();
    setupPart();
    setUpTools();
    setUpNotices();
    setUpAbout();
    connect(&m_tray, &Tray::openRequested, this, &FrmMain::restoreFromTray);
}

FrmMain::~FrmMain()
{
    // The warning card is a window of its own but lives no longer than us.
    delete m_shutPromt.data();
}

QTimer* FrmMain::secondTimer(const char* name, void (FrmMain::*tick)())
{
    auto* timer = new QTimer(this);
    timer->setObjectName(QLatin1String(name));
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(1000);
    if (tick)
        connect(timer, &QTimer::timeout, this, tick);
    return timer;
}

QTimer* FrmMain::labelTimer(const char* name, void (FrmMain::*tick)())
{
    QTimer* timer = secondTimer(name, nullptr);
    connect(timer, &QTimer::timeout, this, [this, timer, tick] {
        if (isVisible())
            (this->*tick)();
        else
            timer->stop();
    });
    return timer;
}

void FrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_tmrSystime->isActive()) {
        tickClock(); // also sets the interval to the next turn of the second
        m_tmrSystime->start();
    }
    if (!m_tmrJieri->isActive()) {
        tickJieri();
        m_tmrJieri->start();
    }
    m_notices->tickerSeen();
}

void FrmMain::connectControls()
{
    auto onItem = [this](const char* name, auto slot) {
        connect(m_menus->item(QLatin1String(name)), &QAction::triggered, this, slot);
    };
    onItem("MnuOpen", &FrmMain::showMainWindow);
    onItem("MnuExit", &FrmMain::exitProgram);
    onItem("MnuExitMe", &FrmMain::exitProgram);
    // Every "屏幕截图" — the button, the Program menu, both tray entries and
    // hotkey 4 — starts the screenshot program the same way.
    onItem("MnuShot", &FrmMain::launchScreenshot);
    onItem("MmnuNetGo", &FrmMain::launchScreenshot);
    onItem("MmnuNetG", &FrmMain::launchScreenshot);
    connect(m_ui->CmdGonet, &QPushButton::clicked, this, &FrmMain::launchScreenshot);

    onItem("MnuTime", &FrmMain::openTimeDialog);
    onItem("MMnuTime", &FrmMain::openTimeDialog);
    connect(m_ui->CmdTime, &QPushButton::clicked, this, &FrmMain::openTimeDialog);
}

void FrmMain::openTimeDialog()
{
    openWindow(m_frmTime, m_platform, m_reg);
}

void FrmMain::tickClock()
{
    m_bootSeconds = TimeText::bootSeconds(m_platform.clock.bootMs());
    m_ui->label2_1->setText(TimeText::span(m_bootSeconds));
    const QDateTime now = m_platform.clock.now();
    m_ui->label2_0->setText(TimeText::clock(now.time()));
    m_ui->Label3->setText(TimeText::weekday(now.date()));

    toNextSecond(*m_tmrSystime, now);
}

void FrmMain::toNextSecond(QTimer& timer, const QDateTime& now)
{
    // Just after each turn of the second, so the clock on screen never
    // lags the real one by most of a second or skips a number, and the
    // desktop clock and the labels are painted in the same wake-up.
    timer.setInterval(1000 - now.time().msec() + 20);
}

void FrmMain::balloon(const QString& text)
{
    m_tray.balloon(AppText::Tip, text, Tray::TrayPicture);
}

void FrmMain::restoreFromTray()
{
    showMainWindow();
    balloon(AppText::Restored);
}

void FrmMain::showMainWindow()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void FrmMain::launchScreenshot()
{
    // The screenshot program is ours and optional: when it is missing the
    // start simply fails and nothing else happens.
    const QString program = AppFiles::helperProgram(QStringLiteral("snapshot"));
    m_platform.shell.start(program, {}, QFileInfo(program).absolutePath(),
                           Shell::WindowStyle::MinimizedFocus);
}
