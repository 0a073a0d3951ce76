// The close box and the exit sequence of the main window.

#include "app/FrmMain.h"
#include "hotkeys/ModHotKey.h"
#include "launch/LaunchService.h"
#include "period/PeriodService.h"
#include "reminder/ReminderService.h"
#include "shutdown/ShutdownService.h"
#include "ui/Tray.h"
#include "ui/texts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QTimer>

void FrmMain::exitProgram()
{
    m_closeToTray = 0;
    close();
}

void FrmMain::closeEvent(QCloseEvent* event)
{
    if (m_closeToTray == 1) {
        event->ignore();
        if (m_tray.isAvailable()) {
            hide();
        } else {
            // Hidden with no tray icon, the program could not be reached
            // again; leave it on the taskbar instead.
            showMinimized();
        }
        // Without a tray the desktop's notification service shows it.
        balloon(AppText::Minimised);
        return;
    }

    event->accept();
    // Leaving the program drops a pending timed action with it, and the
    // other schedules too.
    m_shutService->stop();
    stopSchedules();
    // Hotkeys are released first when they are in use, then the icon goes
    // and every other window runs its own close step; none of them can
    // stop the exit.
    m_modHotKey->releaseAll();
    m_tray.remove();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window != this && !qobject_cast<QMenu*>(window))
            window->close();
    }
    Q_EMIT exited();
}

void FrmMain::stopSchedules()
{
    m_reminder->stop();
    m_launch->stop();
    m_period->stop();
}
