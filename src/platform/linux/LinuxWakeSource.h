#pragma once

#include "platform/WakeSource.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <vector>

class QSocketNotifier;
class QTimer;

// The kernel's own notifications: inotify on the folder where the settings
// file really lives (its database and journal, written by us or by
// lantoshut-reg) and on /etc for the time zone, and a CLOCK_REALTIME
// timerfd for the instant, which also tells when the clock is set or the
// machine comes back from a suspend. Where one of them cannot be had, it
// tells nothing, and the service looks for itself as before.
//
// The user's tools put the file where they like: a dotfile manager links
// it into another folder, a restore moves a whole folder away and a copy
// back, a link is pointed at another copy. So every folder and link the
// path passes through on its way to the real file is watched, and whenever
// one of them is moved, removed or replaced the path is followed again
// from the top and the store is told changed.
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

    // The folder the store's file really lives in, as now followed; for
    // tests.
    QByteArray storeFolder() const { return m_storeFolder; }

private:
    // What one watched folder (or link) matters for.
    struct Watch {
        QByteArray folder;
        // Names that lead on towards the store: a change of one of them
        // means the path must be followed again.
        QSet<QByteArray> leads;
        bool store = false; // holds the store's file and journal
        bool zone = false;  // holds the zone files
        bool link = false;  // a link on the way, watched itself
        std::uint32_t mask = 0;
    };

    void readChanges();
    void readTimer();
    void arm();
    void giveUp();
    void resumeReading();
    // Follows the store's path from the top and watches what it passes;
    // false when something that must be watched cannot be.
    bool follow();
    bool storeName(const QByteArray& name, std::uint32_t mask) const;
    bool emptiedLog(std::uint32_t mask, const QByteArray& name) const;

    QByteArray m_storePath;
    QByteArray m_zoneFolder;
    int m_inotify = -1;
    int m_timer = -1;
    QHash<int, Watch> m_watches;
    // The real file's folder and name, after every link on the way.
    QByteArray m_storeFolder;
    QByteArray m_storeName;
    QSocketNotifier* m_changes = nullptr;
    QSocketNotifier* m_ring = nullptr;
    QTimer* m_pause = nullptr;
    qint64 m_lastIdleBatchMs = -1;
    std::vector<char> m_buffer;
    QDateTime m_instant;
    bool m_tells = false;
};
