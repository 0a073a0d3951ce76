#include "app/SystemTray.h"

#include "platform/BalloonText.h"
#include "platform/NativePlatform.h"
#include "ui/BalloonQueue.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace {
// Windows shows a balloon for about ten seconds; do the same.
constexpr int kBalloonMs = 10000;
// A balloon stays this long before one that waited takes its place: time
// enough to read a line.
constexpr int kMinShowMs = 6000;
} // namespace

SystemTray::SystemTray(QObject* parent) : Tray(parent), m_text(nativeBalloonText())
{
    m_balloons = new BalloonQueue(
        kMinShowMs,
        [this](const BalloonQueue::Balloon& b) {
            if (!m_icon)
                return;
            m_text->prepare(b.text, [this, title = b.title, icon = b.icon](const QString& body) {
                showBalloon(title, body, static_cast<BalloonIcon>(icon));
            });
        },
        this);
}

SystemTray::~SystemTray() = default;

bool SystemTray::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTray::add(const QString& tip, const QIcon& icon, QMenu* menu)
{
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(this);
        connect(m_icon, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // A single click does nothing; the right button opens the
                    // menu, which QSystemTrayIcon does for us.
                    if (reason == QSystemTrayIcon::DoubleClick)
                        Q_EMIT doubleClicked();
                });
        // A balloon clicked away makes room for the next at once.
        connect(m_icon, &QSystemTrayIcon::messageClicked, m_balloons, &BalloonQueue::next);
    }
    m_icon->setIcon(icon);
    m_icon->setToolTip(tip);
    m_icon->setContextMenu(menu);
    m_icon->show();
}

void SystemTray::balloon(const QString& title, const QString& text, BalloonIcon icon)
{
    if (m_icon)
        m_balloons->add({title, text, icon});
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
    if (m_icon)
        m_icon->hide();
}
