#pragma once

#include <QObject>
#include <QString>

class QIcon;
class QMenu;

// The program's icon in the notification area: a tip, balloons, the click
// that restores the main window and the popup menu.
class Tray : public QObject {
    Q_OBJECT
public:
    // Balloon icons: the information sign, or the tray icon's own picture.
    enum BalloonIcon { Information = 1, TrayPicture = 4 };
    // A critical balloon tells of something the user must act on (the
    // power action after the warning failed); where the desktop's
    // notification service shows it, it stays until dismissed.
    enum Urgency { Normal, Critical };

    using QObject::QObject;

    // Whether the desktop has a notification area to put the icon in.
    virtual bool isAvailable() const = 0;
    virtual void add(const QString& tip, const QIcon& icon, QMenu* menu) = 0;
    virtual void balloon(const QString& title, const QString& text, BalloonIcon icon,
                         Urgency urgency = Normal) = 0;
    virtual void remove() = 0;

Q_SIGNALS:
    // The user asked for the main window from the icon: a double-click on
    // an XEmbed tray or on Windows, one click on a StatusNotifier panel.
    void openRequested();
    // The desktop's notification area came or went while the program runs.
    void availabilityChanged(bool available);
};
