#include "app/MainMenus.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

MainMenus::MainMenus(QMainWindow* window)
{
    QMenuBar* bar = window->menuBar();

    QMenu* program = newMenu(nullptr, window, "MnuProgram", QStringLiteral("程序(&F)"));
    add(program, "MnuTime", QStringLiteral("网络校时"));
    add(program, "MnuShot", QStringLiteral("屏幕截图"));
    separator(program, "L11");
    add(program, "MnuShutDown", QStringLiteral("关闭电脑"));
    add(program, "MnuReboot", QStringLiteral("重启电脑"));
    separator(program, "l122");
    add(program, "MnuExit", QStringLiteral("退出程序"));

    QMenu* settings = newMenu(nullptr, window, "MnuSet", QStringLiteral("设置(&S)"));
    add(settings, "MnuSetSys", QStringLiteral("系统设置"));
    add(settings, "MnuKey", QStringLiteral("快捷键设置"));

    QMenu* help = newMenu(nullptr, window, "MnuHelp", QStringLiteral("帮助(&H)"));
    add(help, "MnuCome", QStringLiteral("软件说明"));
    add(help, "MnuAbout", QStringLiteral("关于本软件(&A)"));

    for (QMenu* m : {program, settings, help})
        bar->addMenu(m);

    // Popup-only menus: never on the menu bar.
    QMenu* clock = newMenu(nullptr, window, "MnuClock", QStringLiteral("Lock"));
    add(clock, "MnuLck", QStringLiteral("钉在桌面"));
    add(clock, "MnuTop", QStringLiteral("总在最前"));
    add(clock, "MnuOfficial", QStringLiteral("软件官网"));
    separator(clock, "L");
    add(clock, "MnuClose", QStringLiteral("关闭时钟"));

    QMenu* tray = newMenu(nullptr, window, "MnuMain", QStringLiteral("菜单"));
    add(tray, "MnuOpen", QStringLiteral("显示主界面()"));
    add(tray, "MnuHotKey", QStringLiteral("快捷键设置(&Q)"));
    separator(tray, "L1");
    QMenu* use = newMenu(tray, window, "MnuUse", QStringLiteral("常用工具(&C)"));
    add(use, "MMnuNong", QStringLiteral("农历查询"));
    add(use, "MMnuTime", QStringLiteral("网络校时"));
    add(use, "MMnuDjs", QStringLiteral("倒计时器"));
    add(use, "MmnuNetGo", QStringLiteral("屏幕截图"));
    add(use, "MMnuNote", QStringLiteral("桌面便签"));
    add(use, "MMnuClock", QStringLiteral("桌面时钟"));
    QMenu* timing = newMenu(tray, window, "MnuSetTime", QStringLiteral("定时工具(&T)"));
    add(timing, "MMnuShut", QStringLiteral("定时关机"));
    add(timing, "MMnuPromt", QStringLiteral("定时提醒"));
    add(timing, "MMnuSection", QStringLiteral("时段关机"));
    add(timing, "MMnuRun", QStringLiteral("定时启动"));
    separator(tray, "l3");
    // The tray shows "关于软件(A)" and "屏幕截图(N)" with their letters
    // underlined; the "&" makes the letter work as the underline promises.
    add(tray, "MmnuAbout", QStringLiteral("关于软件(&A)"));
    add(tray, "MmnuNetG", QStringLiteral("屏幕截图(&N)"));
    separator(tray, "o1");
    add(tray, "MnuExitMe", QStringLiteral("退出程序(&E)"));
    add(tray, "MnuShutD", QStringLiteral("关闭计算机(&S)"));
}

QMenu* MainMenus::newMenu(QMenu* parentMenu, QMainWindow* window, const char* name,
                          const QString& caption)
{
    auto* m = new QMenu(caption, parentMenu ? static_cast<QWidget*>(parentMenu) : window);
    m->setObjectName(QLatin1String(name));
    if (parentMenu)
        parentMenu->addMenu(m);
    m_menus.insert(m->objectName(), m);
    return m;
}

QAction* MainMenus::add(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    m_items.insert(action->objectName(), action);
    return action;
}

void MainMenus::separator(QMenu* menu, const char* name)
{
    menu->addSeparator()->setObjectName(QLatin1String(name));
}
