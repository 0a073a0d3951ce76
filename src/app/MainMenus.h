#pragma once

#include <QHash>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;

// The main window's menu bar and its two hidden popup menus (the desktop
// clock's and the tray's). Every item keeps its name as objectName.
class MainMenus {
public:
    explicit MainMenus(QMainWindow* window);

    QAction* item(const QString& name) const { return m_items.value(name); }
    QMenu* menu(const QString& name) const { return m_menus.value(name); }

    // The tray's popup menu, MnuMain.
    QMenu* trayMenu() const { return menu(QStringLiteral("MnuMain")); }
    // The desktop clock's popup menu, MnuClock.
    QMenu* clockMenu() const { return menu(QStringLiteral("MnuClock")); }

private:
    QMenu* newMenu(QMenu* parentMenu, QMainWindow* window, const char* name,
                   const QString& caption);
    QAction* add(QMenu* menu, const char* name, const QString& caption);
    void separator(QMenu* menu, const char* name);

    QHash<QString, QAction*> m_items;
    QHash<QString, QMenu*> m_menus;
};
