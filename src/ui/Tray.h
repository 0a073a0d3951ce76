#pragma once

#include <QObject>
#include <QString>

class QIcon;
class QMenu;

// The program's icon in the notification area: a tip, balloons, the
// double-click that restores the main window and the popup menu.
class Tray : public QObject {
    Q_OBJECT
public:
    // Balloon icons: the information sign, or the tray icon's own picture.
    enum BalloonIcon { Information = 1, TrayPicture = 4 };

    using QObject::QObject;

    // Whether the desktop has a notification area to put the icon in.
    virtual bool isAvailable() const = 0;
    virtual void add(const QString& tip, const QIcon& icon, QMenu* menu) = 0;
    virtual void balloon(const QString& title, const QString& text, BalloonIcon icon) = 0;
    virtual void remove() = 0;

Q_SIGNALS:
    void doubleClicked();
    // The desktop's notification area came or went while the program runs.
    void availabilityChanged(bool available);
};
