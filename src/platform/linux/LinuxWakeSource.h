#pragma once

#include "platform/WakeSource.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class QSocketNotifier;

// The kernel's own notifications: inotify on the folder of the settings
// file (its database and write-ahead log, written by us or by
// lantoshut-reg) and on /etc for the time zone, and a CLOCK_REALTIME
// timerfd for the instant, which also tells when the clock is set or the
// machine comes back from a suspend. Where one of them cannot be had, it
// tells nothing, and the service looks for itself as before.
class LinuxWakeSource final : public WakeSource {
public:
    // storePath: the settings file; zoneFolder: where the zone files live
    // (/etc; a test names its own folder).
    explicit LinuxWakeSource(const QString& storePath,
                             const QString& zoneFolder = QStringLiteral("/etc"),
                             QObject* parent = nullptr);
    ~LinuxWakeSource() override;

    bool tellsChanges() const override { return m_tells; }
    void wakeAt(const QDateTime& instant) override;

private:
    void readChanges();
    void readTimer();
    void arm();
    void giveUp();
    bool emptiedLog(std::uint32_t mask, const QByteArray& name) const;

    int m_inotify = -1;
    int m_timer = -1;
    int m_storeWatch = -1;
    int m_zoneWatch = -1;
    QByteArray m_storeName;
    QByteArray m_storeFolder;
    QSocketNotifier* m_changes = nullptr;
    QSocketNotifier* m_ring = nullptr;
    QDateTime m_instant;
    bool m_tells = false;
};
