#pragma once

#include "ui/Tray.h"

#include <QElapsedTimer>
#include <QIcon>

#include <functional>
#include <memory>

class BalloonQueue;
class BalloonText;
class DesktopNotifications;
class QSystemTrayIcon;
class QTimer;

// The tray icon through QSystemTrayIcon: an XEmbed or StatusNotifier tray on
// Linux, the notification area on Windows. Where the desktop has a
// notification service, every balloon goes there as the program's own
// message, tray or no tray; only where it has none does the tray draw it,
// in the form that shows its text letter for letter (see BalloonText).
// Balloons come one after the other (see BalloonQueue).
//
// A desktop may have no tray at all, or lose it and get it back while we
// run: it is looked for again when the desktop says a tray came or went,
// or every few seconds where the desktop cannot say. Without one, balloons
// go to the desktop's notification service instead, and the icon comes
// back by itself when a tray appears.
class SystemTray final : public Tray {
    Q_OBJECT
public:
    // How often the desktop is asked whether it has a tray now, where it
    // does not tell when one comes or goes.
    static constexpr int kWatchMs = 2000;
    // A tray that has just come may take a moment to take icons: asked
    // once more this long after the desktop told.
    static constexpr int kSettleMs = 500;
    // How long a balloon waits for the tray to give a new icon its place:
    // sent earlier, the balloon points at the corner of the screen.
    static constexpr int kPlaceWaitMs = 3000;

    explicit SystemTray(QObject* parent = nullptr);
    SystemTray(std::unique_ptr<BalloonText> text,
               std::unique_ptr<DesktopNotifications> notifications, QObject* parent = nullptr);
    ~SystemTray() override;

    bool isAvailable() const override;
    void add(const QString& tip, const QIcon& icon, QMenu* menu) override;
    void balloon(const QString& title, const QString& text, BalloonIcon icon,
                 Urgency urgency = Normal) override;
    void remove() override;

    // The tray has given the icon its place on the screen.
    bool iconPlaced() const;
    // The icon is drawn by a StatusNotifier panel, which tells clicks as
    // activations and never tells where the icon is.
    bool iconOnBus() const { return m_onBus; }

private:
    void watch();
    void showIcon();
    void activated(int reason);
    // Runs `send` once the icon has its place, or once waiting is over.
    void whenPlaced(std::function<void()> send);
    void showBalloon(const QString& title, const QString& body, BalloonIcon icon);

    std::unique_ptr<BalloonText> m_text;
    std::unique_ptr<DesktopNotifications> m_notifications;
    QSystemTrayIcon* m_icon = nullptr;
    BalloonQueue* m_balloons = nullptr;
    QTimer* m_watch = nullptr;
    QTimer* m_placing = nullptr;
    QElapsedTimer m_shownFor;
    // Since the last click a StatusNotifier panel told.
    QElapsedTimer m_lastActivation;
    std::function<void()> m_unplaced;
    bool m_available = false;
    // Between add() and remove(): the icon is meant to be in the tray.
    bool m_wanted = false;
    bool m_onBus = false;
};
