#pragma once

#include "ui/Tray.h"

#include <QIcon>

class BalloonQueue;
class QSystemTrayIcon;

// The tray icon through QSystemTrayIcon: an XEmbed or StatusNotifier tray on
// Linux, the notification area on Windows. Balloons reach the freedesktop
// notification service where the desktop has one. Balloons come one after
// the other (see BalloonQueue).
class SystemTray final : public Tray {
    Q_OBJECT
public:
    explicit SystemTray(QObject* parent = nullptr);
    ~SystemTray() override;

    bool isAvailable() const override;
    void add(const QString& tip, const QIcon& icon, QMenu* menu) override;
    void balloon(const QString& title, const QString& text, BalloonIcon icon) override;
    void remove() override;

private:
    QSystemTrayIcon* m_icon = nullptr;
    BalloonQueue* m_balloons = nullptr;
};
