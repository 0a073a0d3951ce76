#pragma once

#include "ui/Tray.h"

#include <QIcon>

#include <memory>

class BalloonQueue;
class BalloonText;
class QSystemTrayIcon;

// The tray icon through QSystemTrayIcon: an XEmbed or StatusNotifier tray on
// Linux, the notification area on Windows. Balloons reach the freedesktop
// notification service where the desktop has one, in the form that shows
// their text letter for letter (see BalloonText). Balloons come one after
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
    void showBalloon(const QString& title, const QString& body, BalloonIcon icon);

    std::unique_ptr<BalloonText> m_text;
    QSystemTrayIcon* m_icon = nullptr;
    BalloonQueue* m_balloons = nullptr;
};
