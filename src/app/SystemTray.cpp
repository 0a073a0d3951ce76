#include "app/SystemTray.h"

#include "platform/BalloonText.h"
#include "platform/DesktopNotifications.h"
#include "platform/NativePlatform.h"
#include "ui/BalloonQueue.h"
#include "ui/texts.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <utility>

namespace {
// Windows shows a balloon for about ten seconds; do the same.
constexpr int kBalloonMs = 10000;
// A balloon stays this long before one that waited takes its place: time
// enough to read a line.
constexpr int kMinShowMs = 6000;
// How often a balloon that waits for the icon's place looks again.
constexpr int kPlacePollMs = 50;
} // namespace

SystemTray::SystemTray(QObject* parent)
    : SystemTray(nativeBalloonText(), nativeDesktopNotifications(), parent)
{
}

SystemTray::SystemTray(std::unique_ptr<BalloonText> text,
                       std::unique_ptr<DesktopNotifications> notifications, QObject* parent)
    : Tray(parent), m_text(std::move(text)), m_notifications(std::move(notifications)),
      m_available(QSystemTrayIcon::isSystemTrayAvailable())
{
    m_balloons = new BalloonQueue(
        kMinShowMs,
        [this](const BalloonQueue::Balloon& b) {
            if (!m_icon)
                return;
            const auto icon = static_cast<BalloonIcon>(b.icon);
            // The tray's own balloon would come as another program's, from
            // Qt, without our icon and at low urgency, and would turn the
            // icon into the balloon's sign while it shows.
            m_notifications->notify(
                AppText::ProductName, b.title, b.text, icon == Information, b.critical,
                [this, b, icon] {
                    if (!m_available)
                        return;
                    whenPlaced([this, b, icon] {
                        m_text->prepare(b.text, [this, title = b.title, icon](const QString& body) {
                            showBalloon(title, body, icon);
                        });
                    });
                });
        },
        this);

    m_placing = new QTimer(this);
    m_placing->setInterval(kPlacePollMs);
    connect(m_placing, &QTimer::timeout, this, [this] {
        if (!iconPlaced() && m_shownFor.isValid() && m_shownFor.elapsed() < kPlaceWaitMs)
            return;
        m_placing->stop();
        if (auto send = std::exchange(m_unplaced, {}))
            send();
    });

    // A tray comes or goes when the user changes the desktop. Waiting for
    // the desktop to say so costs nothing while nothing changes; asking
    // costs the desktop a round trip, so where it cannot say we ask slowly.
    m_watch = new QTimer(this);
    m_watch->setInterval(kWatchMs);
    connect(m_watch, &QTimer::timeout, this, &SystemTray::watch);
    const bool told = nativeWatchTray(this, [this] {
        watch();
        QTimer::singleShot(kSettleMs, this, &SystemTray::watch);
    });
    if (!told)
        m_watch->start();
}

SystemTray::~SystemTray() = default;

bool SystemTray::isAvailable() const
{
    return m_available;
}

void SystemTray::watch()
{
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    if (available == m_available)
        return;
    m_available = available;
    // What was shown stays where it was; the next balloon is new in the
    // other place, even one with the same words.
    m_balloons->clear();
    m_placing->stop();
    m_unplaced = {};
    if (m_icon && m_wanted) {
        // Put in anew when a tray comes, so that it docks there; taken away
        // when it goes, so that it does not stand alone on the desktop.
        m_icon->hide();
        if (available)
            showIcon();
    }
    Q_EMIT availabilityChanged(available);
}

void SystemTray::add(const QString& tip, const QIcon& icon, QMenu* menu)
{
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(this);
        connect(m_icon, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) { activated(reason); });
        // A balloon clicked away makes room for the next at once.
        connect(m_icon, &QSystemTrayIcon::messageClicked, m_balloons, &BalloonQueue::next);
    }
    m_icon->setIcon(icon);
    m_icon->setToolTip(tip);
    m_icon->setContextMenu(menu);
    m_wanted = true;
    if (m_available)
        showIcon();
}

void SystemTray::showIcon()
{
    m_icon->show();
    // Qt may choose the bus or the XEmbed tray anew each time.
    m_onBus = nativeTrayIconOnBus();
    m_shownFor.start();
}

void SystemTray::activated(int reason)
{
    // An XEmbed tray and Windows tell a double-click, and there a single
    // click does nothing. A StatusNotifier panel tells every click as one
    // activation, and its users open a program with one click; a
    // double-click out of habit comes as two, which open the window once.
    // The right button opens the menu, which QSystemTrayIcon does for us.
    if (reason == QSystemTrayIcon::DoubleClick) {
        Q_EMIT openRequested();
        return;
    }
    if (reason != QSystemTrayIcon::Trigger)
        return;
    // Clicks are rare: asking again costs nothing and follows the icon
    // wherever Qt has put it meanwhile.
    m_onBus = nativeTrayIconOnBus();
    if (!m_onBus)
        return;
    const bool second = m_lastActivation.isValid() &&
                        m_lastActivation.elapsed() < QApplication::doubleClickInterval();
    m_lastActivation.start();
    if (!second)
        Q_EMIT openRequested();
}

bool SystemTray::iconPlaced() const
{
    // Before the tray has taken it in, Qt reports the icon at the screen's
    // top-left corner, or nowhere.
    const QRect place = m_icon ? m_icon->geometry() : QRect();
    return !place.isEmpty() && place.topLeft() != QPoint(0, 0);
}

void SystemTray::whenPlaced(std::function<void()> send)
{
    // A StatusNotifier panel never says where the icon is: no use waiting.
    // Qt tells the panel about the icon a moment after showing it.
    if (!m_onBus && !iconPlaced())
        m_onBus = nativeTrayIconOnBus();
    if (m_onBus || iconPlaced() || !m_shownFor.isValid() || m_shownFor.elapsed() >= kPlaceWaitMs) {
        send();
        return;
    }
    // One balloon at a time comes from the queue: a newer one takes the
    // place of one that still waits.
    m_unplaced = std::move(send);
    m_placing->start();
}

void SystemTray::balloon(const QString& title, const QString& text, BalloonIcon icon,
                         Urgency urgency)
{
    if (m_icon)
        m_balloons->add({title, text, icon, urgency == Critical});
}

void SystemTray::showBalloon(const QString& title, const QString& body, BalloonIcon icon)
{
    // The icon may have gone while the desktop was asked about the text.
    if (!m_icon || !m_icon->isVisible())
        return;
    if (icon == TrayPicture)
        m_icon->showMessage(title, body, m_icon->icon(), kBalloonMs);
    else
        m_icon->showMessage(title, body, QSystemTrayIcon::Information, kBalloonMs);
}

void SystemTray::remove()
{
    m_balloons->clear();
    m_placing->stop();
    m_unplaced = {};
    m_wanted = false;
    if (m_icon)
        m_icon->hide();
}
