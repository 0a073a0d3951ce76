#pragma once

#include "app/CommandLine.h"
#include "app/MainMenus.h"
#include "platform/Platform.h"
#include "platform/Power.h"

#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <memory>

class DeskTools;
class FrmAbout;
class FrmNong;
class FrmPart;
class PeriodService;
class FrmPromt;
class FrmRun;
class FrmTime;
class LaunchService;
class FrmSet;
class FrmSetMain;
class ModHotKey;
class FrmShut;
class FrmShutPromt;
class ModReg;
class Notices;
class ShutdownService;
class QDateTime;
class QTimer;
class ReminderService;
class Tray;

namespace Ui {
class FrmMain;
}

// The main window: status panel, buttons and menus. It builds the four
// timed services (power action, reminder, launch, period check) as its
// children, shows what they signal and hands them the user's commands; the
// services own their timers. Closing it hides it in the tray; only the two
// exit menu items end the program.
class FrmMain : public QMainWindow {
    Q_OBJECT
public:
    FrmMain(const Platform& platform, ModReg& reg, Tray& tray, QWidget* parent = nullptr);
    ~FrmMain() override;

    // The load step. storeNotice, when not empty, is told to the user in a
    // balloon (the settings file had to be replaced or cannot be written).
    // inTray: start hidden in the tray even at the first start (started
    // for a command from the command line, at login, by the session
    // manager). Such a start waits up to kTrayWaitMs for a tray that is
    // not there yet before the window comes up.
    void load(const QString& storeNotice = {}, bool inTray = false);
    // At login the panel with the tray may come a few seconds after us.
    static constexpr int kTrayWaitMs = 10000;

    // TmrSystime: uptime, clock and weekday.
    void tickClock();

    // TmrJieri: today's lunar date and festival line.
    void tickJieri();
    // TmrSystime and TmrJieri update labels only, so they run only while
    // the window is shown: hidden, each stops at its next tick; shown
    // again, the labels are brought up to date before they are painted and
    // the timers run on.
    // CmdNongLi, MMnuNong and hotkey 2: the lunar lookup dialog.
    void showNongLi();

    // Opened from the tray icon: back in its normal state, with a balloon.
    void restoreFromTray();
    // MnuOpen, a second start of the program: show and bring to the front.
    void showMainWindow();
    // MnuExit, MnuExitMe.
    void exitProgram();

    // CmdTime, MnuTime, MMnuTime: the network time dialog.
    void openTimeDialog();

    int closeToTray() const { return m_closeToTray; }
    std::int64_t bootSeconds() const { return m_bootSeconds; }
    const MainMenus& menus() const { return *m_menus; }

    // --- Timed power action (FrmMainShut.cpp) ---
    // The countdown, its timers TmrShut and TmrFree and the action; the
    // window shows what it signals.
    ShutdownService& shutdownService() { return *m_shutService; }
    // The warning card if it is up, or nothing.
    FrmShutPromt* shutPromt() const;
    // The warning card, created (with its sound) when it is not up.
    FrmShutPromt* openShutPromt();

    // --- Timed reminder (FrmMainPromt.cpp) ---
    // TmrPromt and its countdown; the window shows what it signals.
    ReminderService& reminderService() const { return *m_reminder; }

    // --- Timed launch (FrmMainRun.cpp) ---
    // TmrRun, its countdown and the launch list.
    LaunchService& launchService() const { return *m_launch; }

    // --- Commands from the command line (FrmMainCommand.cpp) ---
    CommandLine::Answer runCommand(const CommandLine::Command& command);

    // --- Desktop clock, note and countdown timer (FrmMainTools.cpp) ---
    const DeskTools& tools() const { return *m_tools; }

    // --- About box (FrmMainAbout.cpp) ---
    // MnuAbout, MmnuAbout and hotkey 8.
    void showAbout();

    // --- Notice ticker (FrmMainNotices.cpp) ---
    const Notices& notices() const { return *m_notices; }

    // --- Period shutdown (FrmMainPart.cpp) ---
    // One look of the period service (its Timer1) now.
    void tickPart();

Q_SIGNALS:
    // The exit sequence has run; the process may end.
    void exited();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void connectControls();
    // A 1000 ms timer of this window, named as the program names it, that
    // calls tick (when given); not started.
    QTimer* secondTimer(const char* name, void (FrmMain::*tick)());
    // The same for a timer that only updates labels: hidden, it stops
    // instead of calling tick.
    QTimer* labelTimer(const char* name, void (FrmMain::*tick)());
    // The next tick of a label timer just after the next turn of the
    // second, when the clocks tick: shown labels cost one wake-up a second.
    static void toNextSecond(QTimer& timer, const QDateTime& now);
    void launchScreenshot();
    void balloon(const QString& text);
    void setUpLunar();

    // Hotkeys and the settings dialogs (FrmMainHotkeys.cpp). The hotkeys
    // are held from the load step until the exit.
    void setUpHotkeys();
    // Hotkey 1: back in its normal state, with a balloon.
    void restoreByHotkey();
    // Says once, on the first start in such a session, that this desktop
    // offers no way to global hotkeys.
    void noteMissingHotkeys();
    void openHotkeyDialog();
    void openSettingsDialog();
    // Timed power action (FrmMainShut.cpp).
    void setupShut();
    // The system's answer to a power action of this style: a refusal is
    // told in a balloon when it comes.
    Power::Done powerAnswer(std::int16_t style);
    void reportPower(std::int16_t style, const Power::Result& result);
    // Timed reminder, timed launch, period shutdown.
    void setupPromt();
    void setupRun();
    void setupPart();
    void stopSchedules();
    // Desktop tools (FrmMainTools.cpp).
    void setUpTools();
    // Notice ticker (FrmMainNotices.cpp).
    void setUpNotices();
    // The about box and the read-me (FrmMainAbout.cpp).
    void setUpAbout();
    // Command line (FrmMainCommand.cpp).
    CommandLine::Answer armFromCommand(const CommandLine::Command& command);
    QString serviceStatus(bool json) const;

    Platform m_platform;
    ModReg& m_reg;
    Tray& m_tray;
    std::unique_ptr<Ui::FrmMain> m_ui;
    std::unique_ptr<MainMenus> m_menus;
    QTimer* m_tmrSystime = nullptr;
    QTimer* m_tmrJieri = nullptr;
    QPointer<FrmNong> m_frmNong;

    QPointer<FrmTime> m_frmTime;
    std::unique_ptr<ModHotKey> m_modHotKey;
    QPointer<FrmSet> m_frmSet;
    QPointer<FrmSetMain> m_frmSetMain;
    ShutdownService* m_shutService = nullptr;
    QPointer<FrmShut> m_frmShut;
    QPointer<FrmShutPromt> m_shutPromt;
    ReminderService* m_reminder = nullptr; // a child, so findChild reaches TmrPromt
    QPointer<FrmPromt> m_frmPromt;
    LaunchService* m_launch = nullptr; // a child, so findChild reaches TmrRun
    QPointer<FrmRun> m_frmRun;
    PeriodService* m_period = nullptr;
    QPointer<FrmPart> m_frmPart;
    std::unique_ptr<DeskTools> m_tools;
    Notices* m_notices = nullptr;
    QPointer<FrmAbout> m_frmAbout;

    std::int64_t m_bootSeconds = 0;
    int m_closeToTray = 0;
};
