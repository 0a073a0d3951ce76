#include "app/SystemTray.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace {
// Windows shows a balloon for about ten seconds; do the same.
constexpr int kBalloonMs = 10000;
} // namespace

SystemTray::SystemTray(QObject* parent) : Tray(parent) {}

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
    }
    m_icon->setIcon(icon);
    m_icon->setToolTip(tip);
    m_icon->setContextMenu(menu);
    m_icon->show();
}

void SystemTray::balloon(const QString& title, const QString& text, BalloonIcon icon)
{
    if (!m_icon)
        return;
    if (icon == TrayPicture)
        m_icon->showMessage(title, text, m_icon->icon(), kBalloonMs);
    else
        m_icon->showMessage(title, text, QSystemTrayIcon::Information, kBalloonMs);
}

void SystemTray::remove()
{
    if (m_icon)
        m_icon->hide();
}
