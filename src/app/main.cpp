#include "app/FrmMain.h"
#include "app/SingleInstance.h"
#include "app/StoreNotice.h"
#include "app/SystemTray.h"
#include "platform/linux/DesktopShell.h"
#include "platform/linux/IconvCodePage.h"
#include "platform/linux/LogindPower.h"
#include "platform/linux/MultimediaSound.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/TimedatedSystemTime.h"
#include "platform/linux/UserStore.h"
#include "platform/linux/X11WindowEffects.h"
#include "platform/linux/XScreenSaverIdle.h"
#include "platform/linux/XcbHotkeys.h"
#include "platform/linux/XdgAutostart.h"
#include "settings/ModReg.h"

#include <QApplication>
#include <QFont>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Window placement, colour-key transparency, idle time and key grabs
    // need X11; on a Wayland desktop that means XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lantoshut"));
    QApplication::setApplicationVersion(QStringLiteral(LANTOSHUT_VERSION));
    // The program lives in the tray: closing a dialog while the main window
    // is hidden must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans"), QStringLiteral("Sans Serif")});
    font.setPointSize(9);
    QApplication::setFont(font);

    const QString storePath = defaultStorePath();
    SingleInstance instance(singleInstanceKey(storePath),
                            QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    if (!instance.claim())
        return 0;

    UserStore store = openUserStore(storePath);
    IconvCodePage codePage;
    SystemClock clock;
    DesktopShell shell;
    XdgAutostart autostart(QCoreApplication::applicationFilePath());
    TimedatedSystemTime systemTime;
    XcbHotkeys hotkeys;
    LogindPower power;
    XScreenSaverIdle idleTime;
    MultimediaSound sound;
    X11WindowEffects windowEffects;
    const Platform platform{
        *store.registry, codePage, clock,    shell, autostart,     systemTime,
        hotkeys,         power,    idleTime, sound, windowEffects,
    };
    ModReg reg(platform.registry, platform.codePage);
    SystemTray tray;

    FrmMain window(platform, reg, tray);
    QObject::connect(&instance, &SingleInstance::showRequested, &window, &FrmMain::showMainWindow);
    QObject::connect(&window, &FrmMain::exited, &app, &QApplication::quit, Qt::QueuedConnection);
    const QString notice = storeNoticeText(store);
    if (!notice.isEmpty()) {
        // Also for whoever started us from a terminal, with the system's words.
        const QString line = store.detail.isEmpty() ? notice : notice + u" (" + store.detail + u')';
        std::fprintf(stderr, "lantoshut: %s\n", qUtf8Printable(line));
    }
    window.load(notice);
    return QApplication::exec();
}
